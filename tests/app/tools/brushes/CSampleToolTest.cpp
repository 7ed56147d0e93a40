/*
 * Exercises the sampler tool: the three property rows it lists, its two options (current layer
 * only and sample rendered) changed through property messages and the reset message, a bit-exact
 * save and load of its settings block, and loading tool parts of odd lengths. Blocks are built and
 * read with the SaveBlock, LoadBlock and BlockWithToolPart helpers, so the layout checks here are
 * on the bytes those helpers give back. A last test pins the sampler to a size of 1 and shows it
 * paints nothing into a cell.
 */
#include "app/tools/brushes/CSampleTool.h"

#include <gtest/gtest.h>

#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::BlockWithToolPart;
using testsupport::LoadBlock;
using testsupport::SaveBlock;

TEST(CSampleTool, PropertyRows)
{
    CSampleTool tool;
    gCArray<CToolProperty*> list;
    // The query fills the list with newly allocated rows, and the test deletes each one in the
    // loop below.
    ASSERT_EQ(tool.OnMessage(kMsgToolListProperties, nullptr, gMessageValue(&list), kMessageQuery), 0);
    const struct {
        uint32_t id;
        int32_t kind;
    } expected[] = {{0xB2D05EB1, 2}, {0xB2D05EB2, 2}, {0xB2D05EAE, 3}};
    ASSERT_EQ(list.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->textId, expected[i].id);
        EXPECT_EQ(list[i]->kind, expected[i].kind);
        // ORing the three values checks all of them are zero in a single expectation.
        EXPECT_EQ(list[i]->values[0] | list[i]->values[1] | list[i]->values[2], 0);
        delete list[i];
    }
}

TEST(CSampleTool, OptionsThroughTheProperties)
{
    CSampleTool tool;
    // 4909 is also the id the tool part is tagged with when blocks are built for the load test
    // below.
    EXPECT_EQ(tool.GetToolId(), 4909);
    EXPECT_EQ(tool.GetProperty(kPropertyCurrentLayerOnly), 0.0f);
    // Defaults are layer-only off (0) and sample-rendered on (1).
    EXPECT_EQ(tool.GetProperty(kPropertySampleRendered), 1.0f);
    // Each step sends one value as a command and then reads both options; 0.3 for sample-rendered
    // reads back as 1, so any nonzero value turns it on, and an unknown id changes neither option.
    const struct {
        uint32_t id;
        float value;
        float layerOnly;
        float rendered;
    } steps[] = {
        {kPropertyCurrentLayerOnly, 1.0f, 1.0f, 1.0f}, {kPropertySampleRendered, 0.0f, 1.0f, 0.0f},
        {kPropertySampleRendered, 0.3f, 1.0f, 1.0f},   {kPropertyCurrentLayerOnly, 0.0f, 0.0f, 1.0f},
        {kPropertyResetButton, 1.0f, 0.0f, 1.0f},      {0x12345678, 1.0f, 0.0f, 1.0f},
    };
    for (const auto& s : steps) {
        CToolPropertyValue v{s.id, s.value};
        EXPECT_EQ(tool.OnMessage(kMsgToolProperty, nullptr, gMessageValue(&v), kMessageCommand), 0);
        EXPECT_EQ(tool.GetProperty(kPropertyCurrentLayerOnly), s.layerOnly) << std::hex << s.id;
        EXPECT_EQ(tool.GetProperty(kPropertySampleRendered), s.rendered) << std::hex << s.id;
    }
    // The reset button was sent 1 but reads 0, so its value is not stored.
    EXPECT_EQ(tool.GetProperty(kPropertyResetButton), 0.0f);

    (void)tool.SetProperty(kPropertyCurrentLayerOnly, 1.0f);
    (void)tool.SetProperty(kPropertySampleRendered, 0.0f);
    // Both options are first moved off their defaults, so the reset message has something to
    // restore.
    EXPECT_EQ(tool.OnMessage(kMsgToolResetDefaults, nullptr, 0, kMessageCommand), 0);
    EXPECT_EQ(tool.GetProperty(kPropertyCurrentLayerOnly), 0.0f);
    EXPECT_EQ(tool.GetProperty(kPropertySampleRendered), 1.0f);
}

TEST(CSampleTool, SettingsRoundTripBitExactly)
{
    CSampleTool tool;
    // Values with many significant bits, plus a negative travel, so any rounding in the block
    // would change the bytes.
    tool.SetSize(0.123456789f);
    tool.SetPressureAmount(0.7071068f);
    tool.SetReverseHead(1);
    tool.SetStrokeTravel(-77);
    (void)tool.SetStrokeCount(12);
    tool.SetAutoClean(0);
    (void)tool.SetProperty(kPropertyCurrentLayerOnly, 1.0f);
    (void)tool.SetProperty(kPropertySampleRendered, 0.0f);
    const std::vector<uint8_t> block = SaveBlock(tool);
    // 44 bytes: the length of the tool part sits at byte 32, and the part itself is the last 8
    // bytes, with layer-only 1 and then sample-rendered 0, each as four bytes with the low byte
    // first.
    ASSERT_EQ(block.size(), 44u);
    EXPECT_EQ(block[32], 8); // tool part length
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 36, block.end()),
              (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));

    CSampleTool copy;
    ASSERT_EQ(LoadBlock(copy, block), 0);
    // Saving the loaded copy again must reproduce every byte.
    EXPECT_EQ(SaveBlock(copy), block);
    EXPECT_EQ(copy.GetProperty(kPropertyCurrentLayerOnly), 1.0f);
    EXPECT_EQ(copy.GetProperty(kPropertySampleRendered), 0.0f);
}

// The tool part as found in files: values kept as read, short or empty parts leave the options alone.
TEST(CSampleTool, LoadsTheToolPartItHolds)
{
    // {0, 7} keeps 7 as read and reads it as on; {1} reads only the first value and resaves the
    // default 1 after it; {} leaves both defaults; {1, 0, 99} ignores and drops the extra int.
    const struct {
        std::vector<int32_t> part;
        float layerOnly;
        float rendered;
        std::vector<int32_t> resaved;
    } cases[] = {
        {{0, 7}, 0.0f, 1.0f, {0, 7}},
        {{1, 0}, 1.0f, 0.0f, {1, 0}},
        {{1}, 1.0f, 1.0f, {1, 1}},
        {{}, 0.0f, 1.0f, {0, 1}},
        {{1, 0, 99}, 1.0f, 0.0f, {1, 0}},
    };
    for (const auto& c : cases) {
        // Tracing by part size tells the failing case apart.
        SCOPED_TRACE(c.part.size());
        CSampleTool tool;
        ASSERT_EQ(LoadBlock(tool, BlockWithToolPart(4909, c.part)), 0);
        EXPECT_EQ(tool.GetProperty(kPropertyCurrentLayerOnly), c.layerOnly);
        EXPECT_EQ(tool.GetProperty(kPropertySampleRendered), c.rendered);
        EXPECT_EQ(SaveBlock(tool), BlockWithToolPart(4909, c.resaved));
    }
}

TEST(CSampleTool, SizesAndNoPaint)
{
    CSampleTool tool;
    // Min and max are both 1, so MapSize maps any size, 123 here, to 1.
    EXPECT_EQ(tool.GetMinSize(), 1.0f);
    EXPECT_EQ(tool.GetMaxSize(), 1.0f);
    EXPECT_EQ(tool.MapSize(123.0f), 1.0f);
    CPaintCell cell{};
    const float pos[2] = {0.5f, 0.5f};
    // The cell starts zeroed and must stay zeroed.
    tool.ApplyToCell(&cell, 0, pos, 1.0f, 256);
    EXPECT_EQ(cell.colour, 0u);
}

} // namespace
