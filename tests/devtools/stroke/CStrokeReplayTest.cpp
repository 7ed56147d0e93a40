#include "devtools/stroke/CStrokeReplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/PaintCells.h"

namespace {

using strokeharness::CPenStroke;
using strokeharness::CReplayOptions;
using strokeharness::CStrokeReplay;

const std::string kWave = std::string(TINTORA_SOURCE_DIR) + "/tests/data/strokes/wave.txt";

std::vector<std::vector<uint8_t>> ReplayPlanes(const std::vector<CPenStroke>& strokes, const CReplayOptions& options)
{
    CStrokeReplay replay(options);
    EXPECT_EQ(replay.Init(), 0);
    for (const CPenStroke& s : strokes) EXPECT_EQ(replay.Replay(s), 0);
    std::vector<std::vector<uint8_t>> planes(kCellChannelCount);
    for (int32_t c = 0; c < kCellChannelCount; ++c) EXPECT_EQ(replay.PlaneBytes(c, &planes[size_t(c)]), 0);
    return planes;
}

TEST(StrokeReplay, ARecordingReplaysToTheSameCells)
{
    std::vector<CPenStroke> strokes;
    std::string error;
    ASSERT_TRUE(strokeharness::ReadPenRecords(kWave, &strokes, &error)) << error;
    ASSERT_EQ(strokes.size(), 3u);
    CReplayOptions options;
    options.width = 256;
    options.height = 256;
    const auto first = ReplayPlanes(strokes, options);
    const auto second = ReplayPlanes(strokes, options);
    for (int32_t c = 0; c < kCellChannelCount; ++c) {
        EXPECT_FALSE(first[size_t(c)].empty());
        EXPECT_EQ(first[size_t(c)], second[size_t(c)]) << CStrokeReplay::PlaneName(c);
    }
    // Another paper gives other cells: the grain reaches the paint.
    options.grainSeed = 2;
    EXPECT_NE(ReplayPlanes(strokes, options)[kCellChannelColour], first[kCellChannelColour]);
}

TEST(StrokeReplay, ATapLeavesASquareDotAtThePenDownPosition)
{
    CReplayOptions options;
    options.width = 64;
    options.height = 64;
    options.grainStrength = 0.0f;
    CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    CPenStroke tap(3);
    for (size_t i = 0; i < tap.size(); ++i) {
        tap[i].sample = {30.0f, 20.0f, 0.5f, 1.0f, 0.0f, 1};
        tap[i].timeMs = uint32_t(20 * i);
    }
    tap[1].sample.pressure = 1.0f; // the firmest pressure of the tap sizes the dot
    tap[2].sample.x = 50.0f;       // the pen-up sample's own position is not used
    ASSERT_EQ(replay.Replay(tap), 0);
    EXPECT_EQ(replay.Tool()->GetStrokeCount(), 1);
    EXPECT_EQ(replay.Tool()->GetNoiseSeed(), 1);

    // Head size 1 + 0.3 x 59 = 18.7 cells at full pressure: a square about 19 cells wide round (30, 20).
    int32_t left = 64, right = -1, top = 64, bottom = -1;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (testsupport::CellAt(*replay.Layer().GetCells(), x, y).Alpha() != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR((left + right) / 2.0, 30.0, 1.0);
    EXPECT_NEAR((top + bottom) / 2.0, 20.0, 1.0);
    EXPECT_NEAR(right - left + 1, 19, 2);
    EXPECT_NEAR(bottom - top + 1, 19, 2);
    // The canvas was asked to show what changed.
    const gCRect shown = replay.Canvas().RenderedArea();
    EXPECT_LE(shown.left, left);
    EXPECT_GE(shown.right, right);
}

TEST(StrokeReplay, MalformedRecordingsAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 2 0.5 1 0\n", "line 1: expected x y pressure tilt rotation time_ms"},
        {"1 2 0.5 1 0 5 7\n", "line 1: more than six numbers"},
        {"# c\n1 2 0.5 1 0 10\n1 2 0.5 1 0 5\n", "line 3: time goes back"},
        {"1 2 nan 1 0 5\n", "line 1: expected x y pressure tilt rotation time_ms"},
        {"1 2 0.5 1 0 -1\n", "line 1: time out of range"},
        {"1e30 2 0.5 1 0 1\n", "line 1: value out of range"},
        {"1 2 0.5x 1 0 1\n", "line 1: expected x y pressure tilt rotation time_ms"},
    };
    for (const auto& c : cases) {
        std::vector<CPenStroke> strokes;
        std::string error;
        EXPECT_FALSE(strokeharness::ParsePenRecords(c.text, &strokes, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::vector<CPenStroke> strokes;
    std::string error;
    ASSERT_TRUE(strokeharness::ParsePenRecords("1 2 0.5 1 0 0\n# note\n3 4 0.5 1 0 1\r\n\n\n5 6 1 1 0 2", &strokes, &error));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].size(), 2u);
    EXPECT_EQ(strokes[1][0].sample.x, 5.0f);
    EXPECT_EQ(strokes[1][0].timeMs, 2u);
}

} // namespace
