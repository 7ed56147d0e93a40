/*
 * Tests the stroke replay harness. Pen records are parsed from text or a file into strokes, with
 * optional set-up lines. Each stroke is then fed to a CStrokeReplay, which, after Init succeeds,
 * drives a tool on its layer and canvas so the tests can read back painted cells and per-channel
 * plane bytes. A replay keeps its tool and layer from one stroke to the next, so a set-up applied
 * before one stroke still holds for later strokes that change nothing. The tests check that
 * replays repeat exactly, where and how large a tap's dot is, quick mouse moves, the order of tool
 * calls, parse errors with their line, and the tiling of a paper grain.
 */
#include "devtools/stroke/CStrokeReplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tools/brushes/CPencilNew.h"
#include "devtools/stroke/CMarkerTool.h"
#include "framework/core/gResult.h"
#include "tests/support/PaintCells.h"

namespace {

using strokeharness::CPenStroke;
using strokeharness::CReplayOptions;
using strokeharness::CStrokeReplay;

// The recording read by the first test, which expects it to hold exactly three strokes.
const std::string kWave = std::string(TINTORA_SOURCE_DIR) + "/tests/data/strokes/wave.txt";

// Builds a fresh replay on each call, so two calls with the same input both start from a blank
// layer. Failures are only recorded with EXPECT, so the planes are returned even when a step
// fails.
std::vector<std::vector<uint8_t>> ReplayPlanes(const std::vector<CPenStroke>& strokes, const CReplayOptions& options)
{
    CStrokeReplay replay(options);
    EXPECT_EQ(replay.Init(), 0);
    for (const CPenStroke& s : strokes) EXPECT_EQ(replay.Replay(s), 0);
    // One byte vector per channel, indexed by channel number.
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
    // Two independent replays of the same strokes with the same options must give byte-identical
    // planes in every channel.
    const auto first = ReplayPlanes(strokes, options);
    const auto second = ReplayPlanes(strokes, options);
    for (int32_t c = 0; c < kCellChannelCount; ++c) {
        EXPECT_FALSE(first[size_t(c)].empty());
        EXPECT_EQ(first[size_t(c)], second[size_t(c)]) << CStrokeReplay::PlaneName(c);
    }
    // Another paper gives other cells: the grain reaches the paint.
    options.grainSeed = 2;
    // Only the colour plane is compared after the grain seed changes from its default to 2.
    EXPECT_NE(ReplayPlanes(strokes, options)[kCellChannelColour], first[kCellChannelColour]);
}

TEST(StrokeReplay, ATapLeavesASquareDotAtThePenDownPosition)
{
    CReplayOptions options;
    options.width = 64;
    options.height = 64;
    // With grain strength 0 the measured outline comes from the pen samples and pressure alone.
    options.grainStrength = 0.0f;
    CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    // Three samples, all at (30, 20) and 20 ms apart, before the two edits below.
    CPenStroke tap(3);
    for (size_t i = 0; i < tap.size(); ++i) {
        tap[i].sample = {30.0f, 20.0f, 0.5f, 1.0f, 0.0f, 1};
        tap[i].timeMs = uint32_t(20 * i);
    }
    tap[1].sample.pressure = 1.0f; // the firmest pressure of the tap sizes the dot
    tap[2].sample.x = 50.0f;       // the pen-up sample's own position is not used
    ASSERT_EQ(replay.Replay(tap), 0);
    // One Replay call counts as one stroke on the tool.
    EXPECT_EQ(replay.Tool()->GetStrokeCount(), 1);
    EXPECT_EQ(replay.Tool()->GetNoiseSeed(), 1);

    // Head size 1 + 0.3 x 59 = 18.7 cells at full pressure: a square about 19 cells wide round (30, 20).
    int32_t left = 64, right = -1, top = 64, bottom = -1;
    // Bounding box of every cell with nonzero alpha. The starting values 64 and -1 make the size
    // checks fail if nothing was painted.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (testsupport::CellAt(*replay.Layer().GetCells(), x, y).Alpha() != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The dot's centre must lie within one cell of the pen-down position.
    EXPECT_NEAR((left + right) / 2.0, 30.0, 1.0);
    EXPECT_NEAR((top + bottom) / 2.0, 20.0, 1.0);
    EXPECT_NEAR(right - left + 1, 19, 2);
    EXPECT_NEAR(bottom - top + 1, 19, 2);
    // The canvas was asked to show what changed.
    const gCRect shown = replay.Canvas().RenderedArea();
    EXPECT_LE(shown.left, left);
    EXPECT_GE(shown.right, right);
}

// A quick mouse stroke (eight moves 5 and 8 ms apart after the first sample at the press) leaves paint
// along its whole path, as far as the same moves 20 ms apart do, with no column left bare between.
TEST(StrokeReplay, AQuickMouseStrokePaintsItsWholePath)
{
    CReplayOptions options;
    options.width = 128;
    options.height = 64;
    options.grainStrength = 0.0f;
    // Replays the samples as mouse input rather than pen input.
    options.mouse = true;
    // Builds the stroke: a press at x = 20, the same point again 20 ms later, then eight moves 10
    // cells apart ending at x = 100, and a final repeat of x = 100. The gaps cycle through gapsMs,
    // starting at index 1. With {5, 8} the eight moves come 8, 5, 8, 5, 8, 5, 8, 5 ms apart, so
    // the last sample lands at 20 + 52 + 5 = 77 ms.
    auto paintedColumns = [&](const std::vector<uint32_t>& gapsMs) {
        CStrokeReplay replay(options);
        EXPECT_EQ(replay.Init(), 0);
        CPenStroke stroke;
        uint32_t t = 0;
        auto add = [&](float x) { stroke.push_back({{x, 32.0f, 0.5f, 1.0f, 0.0f, 0}, t}); };
        add(20.0f);
        t += 20;
        add(20.0f);
        for (int32_t i = 1; i <= 8; ++i) {
            t += gapsMs[size_t(i) % gapsMs.size()];
            add(20.0f + 10.0f * float(i));
        }
        t += gapsMs[0];
        add(100.0f);
        EXPECT_EQ(replay.Replay(stroke), 0);
        // A column counts as painted if any cell in it has nonzero alpha.
        std::vector<bool> painted(128, false);
        for (int32_t x = 0; x < 128; ++x)
            for (int32_t y = 0; y < 64; ++y)
                if (testsupport::CellAt(*replay.Layer().GetCells(), x, y).Alpha() != 0) painted[size_t(x)] = true;
        return painted;
    };
    // Returns -1 when no column is painted.
    auto rightmost = [](const std::vector<bool>& painted) {
        int32_t r = -1;
        for (size_t x = 0; x < painted.size(); ++x)
            if (painted[x]) r = int32_t(x);
        return r;
    };
    const std::vector<bool> quick = paintedColumns({5, 8});
    const std::vector<bool> slow = paintedColumns({20});
    // The slow stroke must reach past column 90 for the comparison to mean anything. The quick one
    // may fall short by at most 3 columns and may leave no gap from its start up to that point.
    ASSERT_GT(rightmost(slow), 90);
    EXPECT_GE(rightmost(quick), rightmost(slow) - 3);
    for (int32_t x = 20; x <= rightmost(slow) - 3; ++x) EXPECT_TRUE(quick[size_t(x)]) << "column " << x;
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
    // Accepted input: comment lines, a CRLF ending and a last line with no newline. The run of
    // blank lines counts as a single break between strokes, giving two strokes of 2 and 1 samples.
    ASSERT_TRUE(strokeharness::ParsePenRecords("1 2 0.5 1 0 0\n# note\n3 4 0.5 1 0 1\r\n\n\n5 6 1 1 0 2", &strokes, &error));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].size(), 2u);
    EXPECT_EQ(strokes[1][0].sample.x, 5.0f);
    EXPECT_EQ(strokes[1][0].timeMs, 2u);
}

// The marker, counting the stroke calls the replay gives it (not those the end of a stroke makes
// itself, for moves the input interval held back).
class CountingMarker : public strokeharness::CMarkerTool {
public:
    // Logs "b" for the start, "c" for each continue and "e" for the end. The calls string
    // therefore shows the exact sequence of calls the replay made.
    int32_t BeginStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point) override
    {
        calls += "b";
        return CMarkerTool::BeginStroke(canvas, context, point);
    }
    int32_t ContinueStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point, int32_t live) override
    {
        if (!ending) calls += "c";
        return CMarkerTool::ContinueStroke(canvas, context, point, live);
    }
    int32_t EndStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point) override
    {
        calls += "e";
        // Keeps the pressure passed to EndStroke, so the test can see which sample ended the
        // stroke.
        endPressure = point->pressure;
        // Set only while the base EndStroke runs, so any ContinueStroke calls made from inside it
        // are not logged.
        ending = true;
        const int32_t rc = CMarkerTool::EndStroke(canvas, context, point);
        ending = false;
        return rc;
    }
    bool ending = false;
    std::string calls;
    float endPressure = 0.0f;
};

TEST(StrokeReplay, StrokesAreDrivenAsTheCanvasDrivesThem)
{
    CReplayOptions options;
    options.width = 64;
    options.height = 64;
    CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    // The canvas continues every stroke at least once, a tap of one or two samples too.
    const struct {
        size_t samples;
        const char* calls;
    } cases[] = {{1, "bce"}, {2, "bce"}, {3, "bce"}, {5, "bccce"}};
    for (const auto& c : cases) {
        CountingMarker tool;
        CPenStroke stroke(c.samples);
        for (size_t i = 0; i < stroke.size(); ++i) {
            // The pressure rises by 0.1 per sample, so endPressure shows which sample's pressure
            // reached EndStroke.
            stroke[i].sample = {10.0f + 5.0f * float(i), 20.0f, 0.2f + 0.1f * float(i), 1.0f, 0.0f, 1};
            stroke[i].timeMs = uint32_t(10 * i);
        }
        ASSERT_EQ(replay.ReplayWith(&tool, stroke), 0);
        EXPECT_EQ(tool.calls, c.calls) << c.samples;
        // From the pen the button-up sample keeps its own pressure.
        EXPECT_FLOAT_EQ(tool.endPressure, stroke.back().sample.pressure) << c.samples;
    }
    // From the mouse it ends at the pressure the stroke had.
    options.mouse = true;
    CStrokeReplay mouse(options);
    ASSERT_EQ(mouse.Init(), 0);
    CountingMarker tool;
    CPenStroke stroke(4);
    // Mouse samples with pressures 0.1, 0.2, 0.3 and 0.4, all at time 0.
    for (size_t i = 0; i < stroke.size(); ++i) stroke[i].sample = {10.0f + 5.0f * float(i), 20.0f, 0.1f * float(i + 1), 1.0f, 0.0f, 0};
    ASSERT_EQ(mouse.ReplayWith(&tool, stroke), 0);
    // Expects 0.3, the third sample's pressure, not the 0.4 of the button-up sample.
    EXPECT_FLOAT_EQ(tool.endPressure, 0.3f);
}

TEST(StrokeReplay, SetUpLinesChangeToolSizeColourAndProperties)
{
    // Set-up lines come before each stroke and a blank line ends a stroke. The second block sets
    // only a colour.
    const std::string text = "tool pencil\nsize 0.3\nproperty 0xB2D05EA6 0.5\ncolour FF00C000\n"
                             "10 10 0.6 1 0 0\n60 10 0.6 1 0 50\n110 10 0.6 1 0 100\n\n"
                             "colour FFC00000\n10 40 0.6 1 0 200\n60 40 0.6 1 0 250\n110 40 0.6 1 0 300\n";
    std::vector<CPenStroke> strokes;
    std::vector<strokeharness::CStrokeSetup> setups;
    std::string error;
    ASSERT_TRUE(strokeharness::ParsePenRecords(text, &strokes, &error, &setups)) << error;
    ASSERT_EQ(strokes.size(), 2u);
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(setups[0].tool, "pencil");
    EXPECT_TRUE(setups[0].hasSize);
    ASSERT_EQ(setups[0].properties.size(), 1u);
    // The property id in the text must parse to the pencil's softness property.
    EXPECT_EQ(setups[0].properties[0].first, CPencilNew::kSoftnessProperty);
    EXPECT_EQ(setups[1].colour, 0xFFC00000u);
    // The second set-up names no tool. The check at the end of the replays confirms the pencil
    // chosen first stays in use.
    EXPECT_TRUE(setups[1].tool.empty());

    CReplayOptions options;
    options.width = 128;
    options.height = 64;
    CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    for (size_t i = 0; i < strokes.size(); ++i) {
        ASSERT_EQ(replay.Apply(setups[i]), 0);
        ASSERT_EQ(replay.Replay(strokes[i]), 0);
    }
    ASSERT_EQ(replay.Tool()->GetToolId(), kToolPencil);
    EXPECT_FLOAT_EQ(replay.Tool()->GetSize(), 0.3f);
    EXPECT_FLOAT_EQ(replay.Tool()->GetProperty(CPencilNew::kSoftnessProperty), 0.5f);
    // The most strongly painted cell of each stroke's band.
    const auto strongest = [&](int32_t top) {
        CPaintCell best;
        for (int32_t y = top; y < top + 25; ++y)
            for (int32_t x = 0; x < 128; ++x) {
                const CPaintCell c = testsupport::CellAt(*replay.Layer().GetCells(), x, y);
                if (c.Alpha() > best.Alpha()) best = c;
            }
        return best;
    };
    const CPaintCell first = strongest(0);
    const CPaintCell second = strongest(28);
    ASSERT_NE(first.Alpha(), 0u);
    ASSERT_NE(second.Alpha(), 0u);
    // The first band's strongest cell must have more in bits 8–15 than in bits 16–23, and the
    // second band the reverse. This shows each stroke used the colour set just before it.
    EXPECT_GT((first.colour >> 8) & 255, (first.colour >> 16) & 255);
    EXPECT_GT((second.colour >> 16) & 255, (second.colour >> 8) & 255);

    strokeharness::CStrokeSetup unknown;
    unknown.tool = "quill";
    // An unknown tool name is refused with kResultBadParameter.
    EXPECT_EQ(replay.Apply(unknown), kResultBadParameter);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"tool\n", "line 1: expected tool NAME, size S, colour AARRGGBB or property ID VALUE"},
        {"colour red\n", "line 1: expected tool NAME, size S, colour AARRGGBB or property ID VALUE"},
        {"property 12\n", "line 1: expected tool NAME, size S, colour AARRGGBB or property ID VALUE"},
        {"1 2 0.5 1 0 0\nsize 2\n", "line 2: a set-up line inside a stroke"},
    };
    // The strokes, error and set-ups from above are reused as outputs for each bad input.
    for (const auto& c : bad) {
        EXPECT_FALSE(strokeharness::ParsePenRecords(c.text, &strokes, &error, &setups)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(StrokeReplay, AShippedPaperTilesWithoutSeams)
{
    CReplayOptions options;
    options.width = 64;
    options.height = 64;
    options.paper = std::string(TINTORA_SOURCE_DIR) + "/resources/art/grains/canvas.png";
    CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    // The grain image loaded from the paper during Init.
    const CImNav8& grain = *replay.Context().grain;
    ASSERT_EQ(grain.width, 256);
    ASSERT_EQ(grain.height, 256);
    // Across the wrap the grain steps no more than between any two neighbouring columns inside it.
    int32_t inside = 0, seam = 0;
    for (int32_t y = 0; y < grain.height; ++y) {
        const uint8_t* row = grain.Row(y);
        for (int32_t x = 1; x < grain.width; ++x) inside = std::max(inside, std::abs(row[x] - row[x - 1]));
        seam = std::max(seam, std::abs(row[0] - row[grain.width - 1]));
    }
    // A non-flat grain is needed for the seam comparison to mean anything.
    EXPECT_GT(inside, 0);
    EXPECT_LE(seam, inside);

    options.paper = std::string(TINTORA_SOURCE_DIR) + "/resources/art/grains/no-such-paper.png";
    CStrokeReplay missing(options);
    // A paper path that does not exist makes Init return kResultFileNotFound.
    EXPECT_EQ(missing.Init(), kResultFileNotFound);
}

} // namespace
