#pragma once
// Recorded pen samples for replaying strokes: a text file with one sample a line,
//     x y pressure tilt rotation time_ms
// in canvas pixels, pressure 0..1, tilt (1 upright), rotation (turns) and the time of the sample in
// milliseconds since the recording began. A blank line ends a stroke; '#' starts a comment.
// Lines that start with a word set up the strokes that follow, until changed:
//     tool NAME            the tool (a harness tool name: oil, pencil, knife, ...)
//     size S               the tool size
//     colour AARRGGBB      the current colour (the tool hears that it changed)
//     property ID VALUE    a tool property row by its text id (0x... or decimal)
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/gCPenSample.h"

namespace strokeharness {

struct CPenRecord {
    gCPenSample sample{};
    uint32_t timeMs = 0;
};

using CPenStroke = std::vector<CPenRecord>;

// What the set-up lines before a stroke change; the unset parts stay as they were.
struct CStrokeSetup {
    std::string tool;    // empty: the same tool
    bool hasSize = false;
    float size = 0.0f;
    bool hasColour = false;
    uint32_t colour = 0;
    std::vector<std::pair<uint32_t, float>> properties;

    bool Empty() const { return tool.empty() && !hasSize && !hasColour && properties.empty(); }
};

// The largest file the harness reads: a recording is a few thousand lines.
inline constexpr size_t kMaxRecordBytes = size_t(64) << 20;

// Parses a recording into strokes (empty strokes are left out). False with error = "line N: what"
// for a line that is not six finite numbers with a time of 0 or more that does not go back.
// setups, when given, receives one entry per stroke: the set-up lines read since the last stroke.
bool ParsePenRecords(const std::string& text, std::vector<CPenStroke>* strokes, std::string* error,
                     std::vector<CStrokeSetup>* setups = nullptr);

// Reads and parses a file; false with an error for a missing, oversized or malformed file.
bool ReadPenRecords(const std::string& path, std::vector<CPenStroke>* strokes, std::string* error,
                    std::vector<CStrokeSetup>* setups = nullptr);

} // namespace strokeharness
