/*
 * Feeds CBackdrop::ReadFromStream hand-built root data blocks and checks the fields it sets, its
 * result code and the message boxes it shows. Block appends four-character-code chunks holding
 * integers, float bit patterns or widget strings, and Stream puts the block size in front of them.
 * Loaded wraps those bytes in a memory file, loads a fresh root in its constructor, and records
 * every message box shown while doing so.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/support/ResourceBytes.h"

namespace {

using tztest::Bytes;

// The chunks of one root data block.
struct Block {
    Block& Int(const char* code, int32_t v)
    {
        // Each chunk is the gFourCC code followed by a 32-bit value.
        tztest::PutU32(chunks, gFourCC(code[0], code[1], code[2], code[3]));
        tztest::PutU32(chunks, uint32_t(v));
        return *this;
    }
    // A float is stored as its raw 32-bit pattern in an integer chunk.
    Block& Float(const char* code, float v) { return Int(code, std::bit_cast<int32_t>(v)); }
    // A widget string: the text, one unit the reader drops, a zero unit.
    Block& Text(const char* code, std::u16string_view text)
    {
        tztest::PutU32(chunks, gFourCC(code[0], code[1], code[2], code[3]));
        tztest::PutUtf16(chunks, text);
        tztest::PutUtf16(chunks, std::u16string_view(u" \0", 2));
        return *this;
    }
    // The stream: the block size (the true one unless given), then the chunks.
    Bytes Stream(int64_t declared = -1) const
    {
        Bytes out;
        // Only -1 selects the true size; any other value, negatives included, is written as given,
        // so -8 becomes a huge unsigned size. One integer chunk has a true size of 8.
        tztest::PutU32(out, uint32_t(declared >= 0 || declared < -1 ? declared : int64_t(chunks.size())));
        out.insert(out.end(), chunks.begin(), chunks.end());
        return out;
    }
    Bytes chunks;
};

struct Loaded {
    // Members are initialised in declaration order: data must hold its bytes before block points
    // into them, and block must exist before stream wraps it.
    explicit Loaded(Bytes bytes) : data(std::move(bytes)), block(data.data(), int32_t(data.size())), stream(&block)
    {
        result = root.ReadFromStream(&stream);
    }
    // A substring match, so a report only has to contain the given text.
    bool Reported(const char* text) const
    {
        for (const auto& b : boxes.shown)
            if (b.text.find(text) != std::string::npos) return true;
        return false;
    }

    platform::RecordingMessageBoxes boxes;
    // For the lifetime of Loaded, message boxes go to boxes, so boxes.shown holds every report the
    // load produced.
    platform::ScopedService<platform::MessageBoxes> scope{boxes};
    Bytes data;
    gCOSMemBlock block;
    gCMemFile stream;
    CBackdrop root;
    int32_t result = -1;
};

} // namespace

TEST(BackdropLoad, ChunksSetTheBackgroundAndFullScreenSizesTheRoot)
{
    Block b;
    b.Int("colr", 0x11223344).Int("grop", 77).Float("gran", 0.25f).Int("grac", 1).Float("grcx", 0.25f);
    // fscr = 1 sets both placement sizes to 10000; whsb is written but not checked here.
    b.Float("grcy", 0.75f).Int("fscr", 1).Int("whsb", 5);
    Loaded l(b.Stream());
    EXPECT_EQ(l.result, 0);
    EXPECT_TRUE(l.boxes.shown.empty());
    EXPECT_EQ(l.root.backgroundColour, 0x11223344u);
    EXPECT_EQ(l.root.gradientOpacity, 77);
    EXPECT_EQ(l.root.gradientAngle, 0.25f);
    EXPECT_EQ(l.root.radialGradient, 1);
    EXPECT_EQ(l.root.gradientCentreX, 0.25f);
    EXPECT_EQ(l.root.gradientCentreY, 0.75f);
    EXPECT_EQ(l.root.placement.xsiz, 10000.0f);
    EXPECT_EQ(l.root.placement.ysiz, 10000.0f);
}

TEST(BackdropLoad, MalformedCursorTextsFailTheLoadWithTwoReports)
{
    const struct {
        std::u16string_view text;
        int32_t result;
    } cases[] = {
        {u"arrow|3", 2},  // no comma
        {u"arrow3,4", 2}, // no bar
        {u"", 1},         // nothing
    };
    // Every malformed text gives exactly two reports, the curs one and the general parse error,
    // but the empty text returns 1 instead of 2.
    for (const auto& c : cases) {
        Block b;
        b.Text("curs", c.text);
        Loaded l(b.Stream());
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.boxes.shown.size(), 2u);
        EXPECT_TRUE(l.Reported("Backdrop curs."));
        EXPECT_TRUE(l.Reported("Error parsing backdrop data chunk type."));
    }
}

TEST(BackdropLoad, AWellFormedCursorIsLookedForInTheResources)
{
    Block b;
    b.Text("curs", u"arrow|3,4");
    Loaded l(b.Stream());
    // No resource file holds it here.
    EXPECT_EQ(l.result, 23);
    EXPECT_TRUE(l.Reported("Backdrop cursor create failed!"));
    // The text parses, so there is no parse report, only the creation failure with result 23.
    EXPECT_FALSE(l.Reported("Backdrop curs."));
}

TEST(BackdropLoad, ABlockSizeTheStreamCannotHoldIsAnError)
{
    Block b;
    b.Int("colr", 1);
    // 1000 is more than the stream holds, and -8 is written as an unsigned size that is far larger
    // still; both must fail with the size report.
    for (int64_t declared : {int64_t(1000), int64_t(-8)}) {
        Loaded l(b.Stream(declared));
        EXPECT_NE(l.result, 0) << declared;
        EXPECT_TRUE(l.Reported("Error setting backdrop memfile size")) << declared;
    }
}
