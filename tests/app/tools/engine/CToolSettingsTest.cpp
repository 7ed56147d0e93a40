#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "tests/support/ToolProbe.h"

namespace {

using testsupport::ToolProbe;

// A tool with a tool part of its own: one int32 setting, and optionally a reader that reads more than
// its part.
class PartTool : public ToolProbe {
public:
    PartTool() : ToolProbe(kToolCrayon) {}
    int32_t SaveToolSettings(gCStream* stream) override { return stream->WriteInt32(own); }
    int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override
    {
        partBytes = bytes;
        if (overreads) return stream->ReadInt64(&wide);
        return bytes >= 4 ? stream->ReadInt32(&own) : 0;
    }
    int32_t own = 0;
    int32_t partBytes = -1;
    bool overreads = false;
    int64_t wide = 0;
};

std::vector<uint8_t> Bytes(gCMemFile& file)
{
    return std::vector<uint8_t>(file.block->data, file.block->data + file.size);
}

int32_t Int32At(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// A block from words: int32 values, floats passed as their bits.
struct Block {
    std::vector<int32_t> words;
    gCMemFile file;
    explicit Block(std::vector<int32_t> w) : words(std::move(w))
    {
        for (int32_t v : words) EXPECT_EQ(file.WriteInt32(v), 0);
        EXPECT_EQ(file.Rewind(), 0);
    }
};

int32_t Bits(float f)
{
    return std::bit_cast<int32_t>(f);
}

TEST(CToolSettingsTest, BaseBlockLayout)
{
    ToolProbe tool(kToolChalk);
    (void)tool.SetStrokeCount(12);
    tool.SetStrokeTravel(-7);
    tool.SetReverseHead(1);
    tool.SetPressureAmount(0.3f);
    tool.SetAutoClean(0);
    gCMemFile file;
    ASSERT_EQ(tool.SaveSettings(&file), 0);
    const std::vector<uint8_t> b = Bytes(file);
    ASSERT_EQ(b.size(), 36u);
    const std::vector<int32_t> expected = {kToolChalk, 24, 12, Bits(0.5f), 1, -7, Bits(0.3f), 0, 0};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Int32At(b, 4 * i), expected[i]) << "word " << i;
}

TEST(CToolSettingsTest, RoundTripRestoresEveryBaseFieldExactly)
{
    PartTool saved;
    (void)saved.SetStrokeCount(99);
    saved.SetSize(0.123456789f);
    saved.SetReverseHead(1);
    saved.SetStrokeTravel(123456);
    saved.SetPressureAmount(0.7777777f);
    saved.SetAutoClean(0);
    saved.own = 0x5A5A1234;
    gCMemFile file;
    ASSERT_EQ(saved.SaveSettings(&file), 0);
    EXPECT_EQ(Int32At(Bytes(file), 32), 4); // the tool part's length
    ASSERT_EQ(file.Rewind(), 0);

    PartTool loaded;
    ASSERT_EQ(loaded.LoadSettings(&file), 0);
    EXPECT_EQ(loaded.GetStrokeCount(), 99);
    EXPECT_EQ(Bits(loaded.GetSize()), Bits(saved.GetSize()));
    EXPECT_EQ(loaded.GetReverseHead(), 1);
    EXPECT_EQ(loaded.GetStrokeTravel(), 123456);
    EXPECT_EQ(Bits(loaded.GetPressureAmount()), Bits(0.7777777f));
    EXPECT_EQ(loaded.GetAutoClean(), 0);
    EXPECT_EQ(loaded.own, 0x5A5A1234);
    EXPECT_EQ(loaded.partBytes, 4);
    EXPECT_EQ(file.GetPosition(), 40);
    // Loading neither recomputes nor marks the tool dirty.
    EXPECT_EQ(loaded.recomputes, 0);
    EXPECT_EQ(loaded.HeadResetPending(), 0);
}

TEST(CToolSettingsTest, LoadedValuesAreClamped)
{
    const struct {
        float size, pressure;
        int32_t autoClean;
        float wantSize, wantPressure;
        int32_t wantAutoClean;
    } cases[] = {
        // A size keeps to what the size controls can set: 1 % to 1000 %.
        {12.5f, 0.5f, 1, 10.0f, 0.5f, 1},
        {11.0f, 0.5f, 1, 10.0f, 0.5f, 1},
        {0.0f, 0.5f, 1, 0.01f, 0.5f, 1},
        {-1.0f, 0.5f, 1, 0.01f, 0.5f, 1},
        {0.004f, 0.5f, 1, 0.01f, 0.5f, 1},
        {0.01f, 0.5f, 1, 0.01f, 0.5f, 1},
        {0.5f, 1.5f, 1, 0.5f, 1.0f, 1},
        {0.5f, -0.5f, 7, 0.5f, 0.0f, 1},
        {NAN, NAN, 0, 0.01f, 0.0f, 0}, // not a number from a file becomes the lower bound
    };
    for (const auto& c : cases) {
        ToolProbe tool(kToolPencil);
        Block block({kToolPencil, 24, 3, Bits(c.size), 0, 0, Bits(c.pressure), c.autoClean, 0});
        ASSERT_EQ(tool.LoadSettings(&block.file), 0);
        EXPECT_EQ(tool.GetSize(), c.wantSize) << c.size;
        EXPECT_EQ(tool.GetPressureAmount(), c.wantPressure) << c.pressure;
        EXPECT_EQ(tool.GetAutoClean(), c.wantAutoClean) << c.autoClean;
    }
}

TEST(CToolSettingsTest, ShortAndLongBaseParts)
{
    // L = 4: only the stroke count; the tool part that follows is still read.
    PartTool shortBase;
    Block shortBlock({kToolCrayon, 4, 17, 4, 321});
    ASSERT_EQ(shortBase.LoadSettings(&shortBlock.file), 0);
    EXPECT_EQ(shortBase.GetStrokeCount(), 17);
    EXPECT_EQ(shortBase.GetSize(), 0.5f);
    EXPECT_EQ(shortBase.GetPressureAmount(), 0.5f);
    EXPECT_EQ(shortBase.partBytes, 4);
    EXPECT_EQ(shortBase.own, 321);

    // L = 32: two unknown trailing fields are skipped.
    PartTool longBase;
    Block longBlock({kToolCrayon, 32, 5, Bits(2.0f), 1, 8, Bits(0.25f), 0, -1, -1, 4, 654});
    ASSERT_EQ(longBase.LoadSettings(&longBlock.file), 0);
    EXPECT_EQ(longBase.GetSize(), 2.0f);
    EXPECT_EQ(longBase.GetStrokeTravel(), 8);
    EXPECT_EQ(longBase.own, 654);
}

TEST(CToolSettingsTest, ForeignToolIdIsRefusedUntouched)
{
    ToolProbe tool(kToolPencil);
    Block block({kToolChalk, 24, 3, Bits(2.0f), 1, 8, Bits(0.25f), 0, 0});
    EXPECT_EQ(tool.LoadSettings(&block.file), 16);
    EXPECT_EQ(tool.GetStrokeCount(), 0);
    EXPECT_EQ(tool.GetSize(), 0.5f);
    EXPECT_EQ(block.file.GetPosition(), 4);
}

// Lengths from a file that are negative or run past the block are errors, never seeks past the end
// (which would grow a memory stream) or a tool part read beyond the block.
TEST(CToolSettingsTest, BadLengthsAreErrors)
{
    const std::vector<std::vector<int32_t>> blocks = {
        {kToolCrayon, -8, 1, 0},
        {kToolCrayon, 0x7FFFFFF0, 1, 0},
        {kToolCrayon, 28, 1, Bits(1.0f), 0, 0, Bits(0.5f), 1},
        {kToolCrayon, 24, 1, Bits(1.0f), 0, 0, Bits(0.5f), 1, -4},
        {kToolCrayon, 24, 1, Bits(1.0f), 0, 0, Bits(0.5f), 1, 1000, 5},
        {kToolCrayon, 24, 1, Bits(1.0f), 0, 0, Bits(0.5f), 1, 0x7FFFFFFF},
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        PartTool tool;
        Block block(blocks[i]);
        EXPECT_EQ(tool.LoadSettings(&block.file), 16) << "block " << i;
        EXPECT_EQ(block.file.size, int64_t(blocks[i].size() * 4)) << "block " << i;
        EXPECT_EQ(tool.partBytes, -1) << "block " << i;
    }
}

TEST(CToolSettingsTest, ToolReaderRunningPastItsPartIsAnError)
{
    PartTool tool;
    tool.overreads = true;
    Block block({kToolCrayon, 24, 1, Bits(1.0f), 0, 0, Bits(0.5f), 1, 4, 11, 22});
    EXPECT_EQ(tool.LoadSettings(&block.file), 16);
}

TEST(CToolSettingsTest, StreamErrorsArePassedOn)
{
    // A block cut short inside the base part: the read's own error.
    ToolProbe tool(kToolPencil);
    Block cut({kToolPencil, 24});
    EXPECT_EQ(tool.LoadSettings(&cut.file), 16);
    EXPECT_EQ(tool.LoadSettings(nullptr), 17);
    EXPECT_EQ(tool.SaveSettings(nullptr), 17);
}

} // namespace
