#pragma once
// Recorded pen samples for replaying strokes: a text file with one sample a line,
//     x y pressure tilt rotation time_ms
// in canvas pixels, pressure 0..1, tilt (1 upright), rotation (turns) and the time of the sample in
// milliseconds since the recording began. A blank line ends a stroke; '#' starts a comment.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/gCPenSample.h"

namespace strokeharness {

struct CPenRecord {
    gCPenSample sample{};
    uint32_t timeMs = 0;
};

using CPenStroke = std::vector<CPenRecord>;

// The largest file the harness reads: a recording is a few thousand lines.
inline constexpr size_t kMaxRecordBytes = size_t(64) << 20;

// Parses a recording into strokes (empty strokes are left out). False with error = "line N: what"
// for a line that is not six finite numbers with a time of 0 or more that does not go back.
bool ParsePenRecords(const std::string& text, std::vector<CPenStroke>* strokes, std::string* error);

// Reads and parses a file; false with an error for a missing, oversized or malformed file.
bool ReadPenRecords(const std::string& path, std::vector<CPenStroke>* strokes, std::string* error);

} // namespace strokeharness
