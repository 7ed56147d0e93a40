// Golden strokes of the pencil, crayon and chalk: a recorded sample file replayed through the stroke
// harness must give the recorded cell planes (by hash) and composite picture. With
// TINTORA_UPDATE_GOLDENS=1 the test writes the golden files instead of comparing.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tools/brushes/CPencilNew.h"
#include "devtools/stroke/CStrokeReplay.h"
#include "framework/platform/ImageCodecs.h"

namespace {

const std::string kStrokes = std::string(TINTORA_SOURCE_DIR) + "/tests/data/strokes/";

uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

std::vector<uint8_t> DecodedPixels(const std::vector<uint8_t>& png)
{
    platform::BuiltinImageCodecs codecs;
    platform::MemoryCodecStream in(png.data(), int64_t(png.size()));
    platform::CodecImage image;
    if (codecs.Decode(in, platform::PixelFormat::kArgb32, image) != 0) return {};
    return image.pixels;
}

struct Golden {
    const char* name;
    const char* tool;
    float size;
    float softness; // pencil only
};

class DryMediaStrokeTest : public ::testing::TestWithParam<Golden> {};

TEST_P(DryMediaStrokeTest, ReplaysToTheGolden)
{
    const Golden& g = GetParam();
    std::vector<strokeharness::CPenStroke> strokes;
    std::string error;
    ASSERT_TRUE(strokeharness::ReadPenRecords(kStrokes + "drymedia.txt", &strokes, &error)) << error;
    strokeharness::CReplayOptions options;
    options.width = 160;
    options.height = 160;
    options.tool = g.tool;
    options.toolSize = g.size;
    options.colour = 0xFF2A4A8Cu;
    strokeharness::CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    if (g.softness > 0.0f) {
        ASSERT_EQ(replay.Tool()->SetProperty(CPencilNew::kSoftnessProperty, g.softness), 0);
    }
    for (const strokeharness::CPenStroke& s : strokes) ASSERT_EQ(replay.Replay(s), 0);

    std::ostringstream hashes;
    for (int32_t c = 0; c < kCellChannelCount; ++c) {
        std::vector<uint8_t> plane;
        ASSERT_EQ(replay.PlaneBytes(c, &plane), 0);
        char line[64];
        std::snprintf(line, sizeof line, "%s %016" PRIx64 "\n", strokeharness::CStrokeReplay::PlaneName(c), Fnv1a(plane));
        hashes << line;
    }
    std::vector<uint8_t> png;
    ASSERT_EQ(replay.CompositePng(&png), 0);

    const std::string base = kStrokes + g.name;
    if (const char* update = std::getenv("TINTORA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        WriteFile(base + ".planes", hashes.str().data(), hashes.str().size());
        WriteFile(base + ".png", png.data(), png.size());
        return;
    }
    const std::vector<uint8_t> expected = ReadFile(base + ".planes");
    EXPECT_EQ(std::string(expected.begin(), expected.end()), hashes.str()) << base << ".planes";
    const std::vector<uint8_t> goldenPixels = DecodedPixels(ReadFile(base + ".png"));
    ASSERT_FALSE(goldenPixels.empty()) << base << ".png";
    EXPECT_TRUE(DecodedPixels(png) == goldenPixels) << base << ".png";
}

INSTANTIATE_TEST_SUITE_P(Tools, DryMediaStrokeTest,
                         ::testing::Values(Golden{"pencil", "pencil", 0.5f, 0.0f},
                                           Golden{"pencil-soft", "pencil", 0.5f, 0.9f},
                                           Golden{"crayon", "crayon", 0.2f, 0.0f},
                                           Golden{"chalk", "chalk", 0.2f, 0.0f}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

} // namespace
