// tz-stroke: replays recorded pen samples through a tool onto a layer and writes what it painted.
//   tz-stroke <samples.txt> <output folder> [--size WxH] [--tool NAME] [--tool-size S]
//             [--colour AARRGGBB] [--grain-strength F] [--grain-scale F] [--grain-seed N] [--zoom Z] [--mouse]
//             [--paper FILE.png | --paper generated]
// The paper is the shipped canvas grain unless --paper names another grain picture (resources/art/grains
// holds the shipped ones) or asks for the generated noise grain (--grain-seed). Set-up lines in the
// samples file change the tool, its size, its properties and the colour for the strokes that follow.
// The folder receives the five cell planes (colour.plane ... colourvalue.plane, in the painting file's
// cell-plane format) and composite.png. The exit code is 1 when the input or a stroke fails.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devtools/stroke/CStrokeReplay.h"

namespace {

using strokeharness::CReplayOptions;
using strokeharness::CStrokeReplay;

int Usage()
{
    std::fprintf(stderr, "usage: tz-stroke <samples.txt> <output folder> [--size WxH] [--tool NAME] [--tool-size S]\n"
                         "                 [--colour AARRGGBB] [--grain-strength F] [--grain-scale F] [--grain-seed N]\n"
                         "                 [--zoom Z] [--mouse] [--paper FILE.png | --paper generated]\n");
    return 2;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool ParseFloat(const char* text, float* out)
{
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text || *end != '\0' || !(v == v)) return false;
    *out = v;
    return true;
}

bool ParseOptions(int argc, char** argv, CReplayOptions* o)
{
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mouse") {
            o->mouse = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--size") {
            if (std::sscanf(value, "%dx%d", &o->width, &o->height) != 2) return false;
        } else if (arg == "--tool") {
            o->tool = value;
        } else if (arg == "--tool-size") {
            if (!ParseFloat(value, &o->toolSize)) return false;
        } else if (arg == "--colour") {
            o->colour = uint32_t(std::strtoul(value, nullptr, 16));
        } else if (arg == "--grain-strength") {
            if (!ParseFloat(value, &o->grainStrength)) return false;
        } else if (arg == "--grain-scale") {
            if (!ParseFloat(value, &o->grainScale)) return false;
        } else if (arg == "--grain-seed") {
            o->grainSeed = uint32_t(std::strtoul(value, nullptr, 10));
        } else if (arg == "--paper") {
            o->paper = std::string(value) == "generated" ? std::string() : std::string(value);
        } else if (arg == "--zoom") {
            if (!ParseFloat(value, &o->zoom) || !(o->zoom > 0.0f)) return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CReplayOptions options;
    options.paper = std::string(TINTORA_SOURCE_DIR) + "/resources/art/grains/canvas.png";
    if (argc < 3 || !ParseOptions(argc, argv, &options)) return Usage();
    std::vector<strokeharness::CPenStroke> strokes;
    std::vector<strokeharness::CStrokeSetup> setups;
    std::string error;
    if (!strokeharness::ReadPenRecords(argv[1], &strokes, &error, &setups)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    CStrokeReplay replay(options);
    if (int32_t rc = replay.Init()) {
        std::fprintf(stderr, "cannot set up the replay (result %d): check --size, --tool and --paper\n", rc);
        return 1;
    }
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (int32_t rc = replay.Apply(setups[i])) {
            std::fprintf(stderr, "the set-up of stroke %zu failed with result %d\n", i + 1, rc);
            return 1;
        }
        if (int32_t rc = replay.Replay(strokes[i])) {
            std::fprintf(stderr, "stroke %zu failed with result %d\n", i + 1, rc);
            return 1;
        }
    }
    const std::filesystem::path folder = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<uint8_t> bytes;
    for (int32_t channel = 0; channel < kCellChannelCount; ++channel) {
        const std::filesystem::path path = folder / (std::string(CStrokeReplay::PlaneName(channel)) + ".plane");
        if (replay.PlaneBytes(channel, &bytes) != 0 || !WriteFile(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    const std::filesystem::path png = folder / "composite.png";
    if (int32_t rc = replay.CompositePng(&bytes); rc != 0 || !WriteFile(png, bytes)) {
        std::fprintf(stderr, "cannot write %s (result %d)\n", png.string().c_str(), rc);
        return 1;
    }
    std::printf("%zu strokes replayed into %s\n", strokes.size(), folder.string().c_str());
    return 0;
}
