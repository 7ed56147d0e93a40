// What the tools that paint nothing share: a whole stroke leaves every cell as it was, they list no
// property, and their settings blocks round trip to the bit.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tools/brushes/gToolFactory.h"
#include "devtools/stroke/CStrokeReplay.h"
#include "tests/support/PaintCells.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using strokeharness::CPenStroke;
using strokeharness::CReplayOptions;
using strokeharness::CStrokeReplay;

// The tools that paint nothing, by their harness names.
const struct {
    // The harness tool name passed to the replay options.
    const char* name;
    // The factory id used by gCreateTool.
    int32_t id;
    bool placesDabs; // runs dab placement and the per-cell walk (which changes nothing)
} kTools[] = {{"roller", kToolRoller, true},     {"airbrush", kToolAirbrush, false}, {"glitter", kToolGlitter, false},
              {"tube", kToolTube, true},         {"sampler", kToolSampler, true},   {"move", kToolMove, true},
              {"rotate", kToolRotate, true},     {"zoom", kToolZoom, true}};

// A recorded pen stroke file replayed for every tool.
const std::string kWave = std::string(TINTORA_SOURCE_DIR) + "/tests/data/strokes/wave.txt";

TEST(NonPaintingToolsTest, AWholeStrokeLeavesEveryCellUnchanged)
{
    std::vector<CPenStroke> strokes;
    std::string error;
    // On failure, the read leaves its reason in error, which is then printed.
    ASSERT_TRUE(strokeharness::ReadPenRecords(kWave, &strokes, &error)) << error;
    // Small and large heads, an opaque and a see-through colour, tablet and mouse samples.
    const struct {
        float size;
        uint32_t colour;
        bool mouse;
    } runs[] = {{0.05f, 0xFF203A80u, false}, {1.0f, 0x80FF2000u, true}, {10.0f, 0xFFFFFFFFu, false}};
    for (const auto& tool : kTools) {
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(tool.name) + " size " + std::to_string(run.size));
            CReplayOptions options;
            options.width = 256;
            options.height = 256;
            options.tool = tool.name;
            options.toolSize = run.size;
            options.colour = run.colour;
            options.mouse = run.mouse;
            CStrokeReplay replay(options);
            ASSERT_EQ(replay.Init(), 0);
            // A fixed seed gives the same random fill on every run; painting random content means
            // an unchanged result can't just be an empty layer staying empty.
            std::mt19937 rng(7);
            testsupport::PaintRandom(*replay.Layer().GetCells(), rng, true);
            std::vector<uint8_t> before[kCellChannelCount];
            // A copy of each channel plane is taken before any stroke, for comparison afterwards.
            for (int32_t c = 0; c < kCellChannelCount; ++c) ASSERT_EQ(replay.PlaneBytes(c, &before[c]), 0);

            // All recorded strokes are replayed in order onto the same layer.
            for (const CPenStroke& stroke : strokes) ASSERT_EQ(replay.Replay(stroke), 0);
            for (int32_t c = 0; c < kCellChannelCount; ++c) {
                std::vector<uint8_t> after;
                ASSERT_EQ(replay.PlaneBytes(c, &after), 0);
                // Each plane must match byte for byte, and a failure names the plane.
                EXPECT_TRUE(after == before[c]) << CStrokeReplay::PlaneName(c);
            }
            // Strokes are still counted even though nothing is painted.
            EXPECT_EQ(replay.Tool()->GetStrokeCount(), int32_t(strokes.size()));
            if (!tool.placesDabs) {
                // Nothing swept: no dirty rows and nothing rendered.
                const CCanvasDirtyRows* dirty = replay.Canvas().GetDirtyRows();
                // A top greater than the bottom is the empty dirty range.
                EXPECT_GT(dirty->top, dirty->bottom);
                const gCRect r = replay.Canvas().RenderedArea();
                // The rendered area counts as empty if it has no width or no height.
                EXPECT_TRUE(r.right <= r.left || r.bottom <= r.top);
            }
        }
    }
}

TEST(NonPaintingToolsTest, NoPropertyRows)
{
    for (const auto& t : kTools) {
        // The sampler lists three rows and has its own tests for them.
        if (t.id == kToolSampler) continue; // the sampler lists its options
        SCOPED_TRACE(t.name);
        std::unique_ptr<CToolBase> tool = gCreateTool(t.id);
        ASSERT_NE(tool, nullptr);
        gCArray<CToolProperty*> list;
        EXPECT_EQ(tool->OnMessage(kMsgToolListProperties, nullptr, gMessageValue(&list), kMessageQuery), 0);
        EXPECT_EQ(list.Count(), 0);
        // Each id, including 0 and an unknown one, is sent 0.9 as a command and then queried with
        // 7 preloaded; the answer must come back as 0, so the query overwrites the value even for
        // ids the tool does not know.
        for (uint32_t id : {kPropertyPressure, kPropertyResetButton, 0xB2D05EA6u, 0u}) {
            CToolPropertyValue value{id, 0.9f};
            EXPECT_EQ(tool->OnMessage(kMsgToolProperty, nullptr, gMessageValue(&value), kMessageCommand), 0);
            value.value = 7.0f;
            EXPECT_EQ(tool->OnMessage(kMsgToolProperty, nullptr, gMessageValue(&value), kMessageQuery), 0);
            EXPECT_EQ(value.value, 0.0f) << std::hex << id;
        }
        // The pressure row is not theirs: setting it through the property changes nothing.
        EXPECT_EQ(tool->GetPressureAmount(), t.id == kToolRoller ? 0.25f : 0.5f);
    }
}

TEST(NonPaintingToolsTest, SettingsRoundTripToTheBit)
{
    for (const auto& t : kTools) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CToolBase> saved = gCreateTool(t.id);
        ASSERT_NE(saved, nullptr);
        (void)saved->SetStrokeCount(41);
        saved->SetSize(0.3713f);
        saved->SetReverseHead(1);
        saved->SetStrokeTravel(-12345);
        saved->SetPressureAmount(0.1234567f);
        saved->SetAutoClean(0);
        const std::vector<uint8_t> first = testsupport::SaveBlock(*saved);
        ASSERT_FALSE(first.empty());
        std::unique_ptr<CToolBase> loaded = gCreateTool(t.id);
        ASSERT_EQ(testsupport::LoadBlock(*loaded, first), 0);
        EXPECT_EQ(testsupport::SaveBlock(*loaded), first);
        // The getters are checked besides the bytes, so a block that round trips but loads into
        // the wrong field would still fail.
        EXPECT_EQ(loaded->GetSize(), 0.3713f);
        EXPECT_EQ(loaded->GetAutoClean(), 0);
    }
}

} // namespace
