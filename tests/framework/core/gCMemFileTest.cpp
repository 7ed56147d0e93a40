/*
 * Tests gCMemFile, an in-memory byte stream whose block is either owned or borrowed. An owned
 * block starts at 2048 bytes and grows on write with its last byte kept zero; a borrowed block
 * comes from a caller and is never grown. Typed values are stored little-endian, and texts are
 * zero-terminated, as UTF-16 or as 8-bit characters. Reads past the data fail or stop short. Bytes
 * copies the stream's data for comparison, and Borrowed puts a stream over a heap copy of exactly
 * the given size so AddressSanitizer sees any read past it. The ReadText cases at the end run one
 * table of inputs through a single parameterised test.
 */
#include <ostream>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/gAlloc.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::Concat;
using testsupport::Text;
using testsupport::Utf16;

std::vector<uint8_t> Bytes(const gCMemFile& s)
{
    // Copies only the first size bytes; the block's count is its capacity and runs past them.
    return std::vector<uint8_t>(s.block->data, s.block->data + s.size);
}

// A stream over a copy of the bytes in a block of exactly their size (ASan sees any read past it).
struct Borrowed {
    // At least one byte is allocated even for empty input, but the block is given the true count,
    // so an empty Borrowed has a block of count 0.
    explicit Borrowed(const std::vector<uint8_t>& bytes)
        : memory(new uint8_t[bytes.size() ? bytes.size() : 1]), block(memory.get(), int32_t(bytes.size())), stream(&block)
    {
        // Skipped for empty input, where bytes.data() may be null and memcpy with a null pointer
        // is undefined even for zero bytes.
        if (!bytes.empty()) std::memcpy(memory.get(), bytes.data(), bytes.size());
    }
    // Members are built in declaration order, so memory must come before block and block before
    // stream: the initialisers hand memory.get() to the block and the block's address to the
    // stream.
    std::unique_ptr<uint8_t[]> memory;
    gCOSMemBlock block;
    gCMemFile stream;
};


} // namespace

TEST(gCMemFile, NewStreamIsEmptyAndAtEnd)
{
    gCMemFile s;
    EXPECT_EQ(s.kind, gCStream::kKindOwningMemory);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.block->count, 2048);
    EXPECT_TRUE(s.IsAtEnd());
    int32_t v = 0;
    // An empty stream has no bytes to give, so even a partial read fails.
    EXPECT_EQ(s.ReadInt32(&v), kResultReadWriteFailed);
}

TEST(gCMemFile, GrowsByRequestPlus2048WithZeroLastByte)
{
    gCMemFile s;
    ASSERT_EQ(s.WriteInt32(7), 0);
    EXPECT_EQ(s.block->count, 2048);
    std::vector<uint8_t> more(2044, 0xAB);
    ASSERT_EQ(s.WriteBytes(more.data(), uint32_t(more.size())), 0);
    // 4 + 2044 = 2048 reaches the count of 2048, so the block grows to 2048 + 2048 = 4096; an
    // owning block is grown before a write fills its last byte, which stays zero.
    EXPECT_EQ(s.size, 2048);
    EXPECT_EQ(s.block->count, 4096);
    EXPECT_EQ(s.block->data[4095], 0);
    // Small pieces: one reallocation per 2048 bytes while the block is small.
    ASSERT_EQ(s.WriteUInt32(1), 0);
    EXPECT_EQ(s.block->count, 4096);
    ASSERT_EQ(s.WriteBytes(more.data(), 2044), 0); // size + n reaches 4096
    // Here 2052 + 2044 = 4096 reaches the count again, and the new count is 4096 + 2048.
    EXPECT_EQ(s.block->count, 4096 + 2048);
}

TEST(gCMemFile, LargeStreamsGrowGeometrically)
{
    gCMemFile s;
    int32_t reallocations = 0;
    int32_t count = s.block->count;
    // (16 << 20) / 4 = 4194304 writes of four bytes fill 16 MiB, each storing i at offset 4 * i.
    for (uint32_t i = 0; i < (16u << 20) / 4; ++i) {
        ASSERT_EQ(s.WriteUInt32(i), 0);
        if (s.block->count != count) {
            ++reallocations;
            count = s.block->count;
            // After every growth the last byte is zero and the count stays above the size.
            ASSERT_EQ(s.block->data[count - 1], 0);
            ASSERT_GT(count, s.size);
        }
    }
    EXPECT_EQ(s.size, 16 << 20);
    // 31 steps of 2048 up to 64 KiB, then growth by half: a few dozen in all, not thousands.
    EXPECT_LT(reallocations, 70);
    EXPECT_LT(s.block->count, 2 * (16 << 20));
    // The position is set directly; offset 4000 holds the value written at step 1000.
    s.position = 4 * 1000;
    uint32_t v = 0;
    ASSERT_EQ(s.ReadUInt32(&v), 0);
    EXPECT_EQ(v, 1000u);
}

// Typed writes that fit store in place; one that would reach the block's count grows it by the
// usual rule. Overwrites keep the size; a borrowed block takes writes inside its data only; a block
// its owner cut down is seen at its new count.
TEST(gCMemFile, TypedWritesAtTheEdgeOfTheBlock)
{
    // Each width runs on a fresh stream, so its counts start from 2048.
    for (int32_t width : {1, 2, 4, 8}) {
        gCMemFile s;
        const auto write = [&](uint64_t v) {
            switch (width) {
            case 1: return s.WriteUInt8(uint8_t(v));
            case 2: return s.WriteUInt16(uint16_t(v));
            case 4: return s.WriteUInt32(uint32_t(v));
            default: return s.WriteUInt64(v);
            }
        };
        // Seeking past the end of an owning stream extends its size to the position, here 2047 -
        // width, so the write ends at 2047, one byte short of the count.
        ASSERT_EQ(s.Seek(2047 - width), 0);
        ASSERT_EQ(write(0x0807060504030201ull), 0);
        EXPECT_EQ(s.size, 2047) << width;
        EXPECT_EQ(s.block->count, 2048) << width;
        // Little-endian: the lowest byte, 0x01, lands at the write position.
        EXPECT_EQ(s.block->data[2047 - width], 0x01) << width;
        ASSERT_EQ(s.Seek(0), 0);
        ASSERT_EQ(write(0), 0);
        // An overwrite inside the data leaves the size alone.
        EXPECT_EQ(s.size, 2047) << width;
        ASSERT_EQ(s.SeekToEnd(), 0);
        ASSERT_EQ(write(0xFFFFFFFFFFFFFFFFull), 0);
        EXPECT_EQ(s.size, 2047 + width) << width;
        // 2047 + width reaches 2048 for every width, so the block grows to size plus 2048, e.g.
        // 2049 + 2048 = 4097 for a two-byte write.
        EXPECT_EQ(s.block->count, 2047 + width + 2048) << width;
        EXPECT_EQ(s.block->data[s.block->count - 1], 0) << width;
        EXPECT_EQ(s.block->data[2047 + width - 1], 0xFF) << width;
    }

    Borrowed os({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(os.stream.Seek(4), 0);
    // Positions 4 to 7 end exactly at the borrowed count of 8; unlike an owning block, a borrowed
    // one may be filled to its last byte.
    ASSERT_EQ(os.stream.WriteInt32(-1), 0);
    EXPECT_EQ(os.stream.size, 8);
    EXPECT_EQ(os.memory[7], 0xFF);
    // One byte more would pass the borrowed memory, so the write is refused and the position stays
    // at 8.
    EXPECT_EQ(os.stream.WriteInt8(0), kResultNoMemory);
    EXPECT_EQ(os.stream.GetPosition(), 8);

    gCMemFile cut;
    ASSERT_EQ(cut.Seek(100), 0);
    // The block is cut below the stream's size of 100 without the stream being told.
    ASSERT_TRUE(cut.block->SetSize(50, false));
    ASSERT_EQ(cut.WriteUInt32(9), 0);
    EXPECT_EQ(cut.size, 104);
    // The stream reads the block's current count of 50, sees that 104 does not fit, and grows it
    // to 104 + 2048 = 2152.
    EXPECT_EQ(cut.block->count, 104 + 2048);
}

TEST(gCMemFile, TypedValuesAreLittleEndianBytes)
{
    gCMemFile s;
    ASSERT_EQ(s.WriteInt32(0x01020304), 0);
    ASSERT_EQ(s.WriteInt16(-2), 0);
    ASSERT_EQ(s.WriteInt8(-1), 0);
    ASSERT_EQ(s.WriteUInt64(0x1122334455667788ull), 0);
    ASSERT_EQ(s.WriteFloat(1.0f), 0);
    ASSERT_EQ(s.WriteDouble(-2.0), 0);
    ASSERT_EQ(s.WriteBool32(1), 0);
    ASSERT_EQ(s.WriteBOM(), 0);
    // 04 03 02 01 for the int32, FE FF for -2, FF for -1, the int64 low byte first, 1.0f as 00 00
    // 80 3F, -2.0 as six zeros then 00 C0, the bool32 as 1 in four bytes, and the mark as FF FE.
    const std::vector<uint8_t> expected = {
        0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
        0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0xC0, 1, 0, 0, 0, 0xFF, 0xFE};
    EXPECT_EQ(Bytes(s), expected);

    ASSERT_EQ(s.Rewind(), 0);
    int32_t i32 = 0;
    int16_t i16 = 0;
    int8_t i8 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    int32_t flag = 0;
    uint16_t bom = 0;
    ASSERT_EQ(s.ReadInt32(&i32), 0);
    ASSERT_EQ(s.ReadInt16(&i16), 0);
    ASSERT_EQ(s.ReadInt8(&i8), 0);
    ASSERT_EQ(s.ReadUInt64(&u64), 0);
    ASSERT_EQ(s.ReadFloat(&f), 0);
    ASSERT_EQ(s.ReadDouble(&d), 0);
    ASSERT_EQ(s.ReadBool32(&flag), 0);
    ASSERT_EQ(s.ReadUInt16(&bom), 0);
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(i8, -1);
    EXPECT_EQ(u64, 0x1122334455667788ull);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(bom, 0xFEFF);
    EXPECT_TRUE(s.IsAtEnd());
}

TEST(gCMemFile, ShortReadFillsLowBytesAndReturnsZero)
{
    gCMemFile s;
    ASSERT_EQ(s.WriteUInt16(0xBBAA), 0);
    ASSERT_EQ(s.Rewind(), 0);
    int32_t v = 0x11223344;
    // Only two bytes remain: they replace the low two bytes of v, the high 0x1122 stays, and the
    // short read still reports success.
    EXPECT_EQ(s.ReadInt32(&v), 0);
    EXPECT_EQ(v, 0x1122BBAA);
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(s.ReadInt32(&v), kResultReadWriteFailed);
}

TEST(gCMemFile, SeekRules)
{
    gCMemFile s;
    // A negative position is refused without moving.
    EXPECT_EQ(s.Seek(-1), kResultBadParameter);
    EXPECT_EQ(s.GetPosition(), 0);
    // An owning stream grows to a position past its end.
    ASSERT_EQ(s.Seek(10), 0);
    EXPECT_EQ(s.size, 10);
    ASSERT_EQ(s.WriteInt32(5), 0);
    EXPECT_EQ(s.size, 14);
    ASSERT_EQ(s.Seek(3), 0);
    ASSERT_EQ(s.SeekToEnd(), 0);
    EXPECT_EQ(s.GetPosition(), 14);
    int64_t p64 = 0;
    int32_t p32 = 0;
    ASSERT_EQ(s.GetPosition64(&p64), 0);
    ASSERT_EQ(s.GetPosition32(&p32), 0);
    EXPECT_EQ(p64, 14);
    EXPECT_EQ(p32, 14);
    // A position of 2^40 cannot be allocated; the failure leaves the size at 14.
    EXPECT_EQ(s.Seek(int64_t(1) << 40), kResultNoMemory);
    EXPECT_EQ(s.size, 14);

    // Reset drops the data and goes back to a fresh 2048-byte block.
    s.Reset();
    EXPECT_EQ(s.size, 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.block->count, 2048);
}

TEST(gCMemFile, BorrowedBlockIsNeverGrownByReading)
{
    // A plain block that could grow: a seek past its end is refused rather than growing it.
    CMemBlock block;
    ASSERT_TRUE(block.SetSize(8, true));
    gCMemFile s(&block);
    EXPECT_EQ(s.kind, gCStream::kKindBorrowedMemory);
    EXPECT_EQ(s.GetLength(), 8);
    // A borrowed stream is not extended by a seek; seeking past its 8 bytes is refused and moves
    // nothing.
    EXPECT_EQ(s.Seek(9), kResultReadWriteFailed);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.size, 8);
    EXPECT_EQ(block.count, 8);
    // The end itself is a valid position.
    EXPECT_EQ(s.Seek(8), 0);
    EXPECT_TRUE(s.IsAtEnd());

    // A view of memory the stream cannot grow: writing past it fails with 5 and changes nothing.
    Borrowed os({1, 2, 3, 4});
    ASSERT_EQ(os.stream.Seek(2), 0);
    // Bytes 2 to 5 would pass the four-byte view, so the whole write is refused, not cut to bytes
    // 2 and 3.
    EXPECT_EQ(os.stream.WriteInt32(-1), kResultNoMemory);
    EXPECT_EQ(os.stream.GetPosition(), 2);
    EXPECT_EQ(os.stream.size, 4);
    EXPECT_EQ(os.memory[2], 3);
    EXPECT_EQ(os.stream.Seek(5), kResultReadWriteFailed);
}

TEST(gCMemFile, FailedGrowthLeavesStreamUnchanged)
{
    gCMemFile s;
    ASSERT_EQ(s.WriteInt32(42), 0);
    std::vector<uint8_t> big(4000, 1);
    {
        // Growing a block fails; new blocks can still be had.
        gCScopedAllocHooks failing(
            gAllocHook, [](void* b, size_t n) -> void* { return b ? nullptr : gDefaultRealloc(b, n); }, gFreeHook);
        // The hook makes realloc of an existing block return null while fresh allocations still
        // work; 4 + 4000 passes 2048 and needs the block grown, so only that growth fails.
        EXPECT_EQ(s.WriteBytes(big.data(), uint32_t(big.size())), kResultNoMemory);
        // 2000 UTF-16 units plus a zero unit are 4002 bytes, which also need growth.
        EXPECT_EQ(s.WriteString(gCString(std::u16string(2000, u'x').c_str()), false), kResultNoMemory);
    }
    // After both failures the size, position and count are as before them.
    EXPECT_EQ(s.size, 4);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(s.block->count, 2048);
}

TEST(gCMemFile, NoBlockCodes)
{
    gCMemFile s(nullptr);
    int32_t v = 0;
    gCString text;
    // With no block, reads, writes and Rewind report an invalid file, while Seek and Extend report
    // a bad parameter.
    EXPECT_EQ(s.ReadInt32(&v), kResultInvalidFile);
    EXPECT_EQ(s.WriteInt32(1), kResultInvalidFile);
    EXPECT_EQ(s.ReadLine(&text), kResultInvalidFile);
    EXPECT_EQ(s.Rewind(), kResultInvalidFile);
    EXPECT_EQ(s.Seek(0), kResultBadParameter);
    EXPECT_EQ(s.Extend(4), kResultBadParameter);
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(gCMemFile, TextsAreZeroTerminated)
{
    gCMemFile s;
    ASSERT_EQ(s.WriteString(u"ab", true), 0);
    // The true flag appends CR LF; each UTF-16 unit takes two bytes, and so does the zero
    // terminator: 5 units, 10 bytes.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'a', 0, 'b', 0, '\r', 0, '\n', 0, 0, 0}));
    // An empty UTF-16 text still writes its two-byte terminator.
    ASSERT_EQ(s.WriteString(u"", false), 0);
    // WriteLine writes 8-bit text: é and the euro sign map to single bytes, U+4E00 becomes '?',
    // and a one-byte zero ends it.
    ASSERT_EQ(s.WriteLine(u"x\u00e9\u20ac\u4e00", false), 0); // e-acute, euro, and one the code page lacks
    ASSERT_EQ(s.WriteLine(u"", true), 0);
    // 10, plus 2 for the empty text, 5 for the narrow one, and CR, LF and zero for the last.
    EXPECT_EQ(s.size, 10 + 2 + 5 + 3);
    EXPECT_EQ(std::vector<uint8_t>(s.block->data + 12, s.block->data + 17),
              (std::vector<uint8_t>{'x', 0xE9, 0x80, '?', 0}));

    ASSERT_EQ(s.Rewind(), 0);
    gCString line;
    ASSERT_EQ(s.ReadLine(&line), 0);
    // ReadLine reads UTF-16 up to the zero unit and keeps the line end.
    EXPECT_EQ(Text(line), u"ab\r\n");
    ASSERT_EQ(s.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"");
    // The narrow reader maps the code-page bytes back; the '?' stays '?'.
    ASSERT_EQ(s.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"x\u00e9\u20ac?");
    ASSERT_EQ(s.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"\r\n");
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_EQ(s.ReadNarrowString(&line), kResultReadWriteFailed);
}

TEST(gCMemFile, LongNarrowTextIsWrittenWhole)
{
    gCMemFile s;
    const std::u16string longText(5000, u'q');
    // 5000 bytes is more than twice the starting block, so the block must grow to hold the whole
    // text.
    ASSERT_EQ(s.WriteLine(longText.c_str(), false), 0);
    EXPECT_EQ(s.size, 5001);
    ASSERT_EQ(s.Rewind(), 0);
    gCString back;
    ASSERT_EQ(s.ReadNarrowString(&back), 0);
    EXPECT_EQ(back.Length(), 5000);
}

TEST(gCMemFile, UnterminatedTextsStopAtTheEndOfTheData)
{
    {
        Borrowed b({'a', 'b', 'c'});
        gCString text;
        // Without a terminator the read fails, yet the text holds every byte up to the end and the
        // position is past them.
        EXPECT_EQ(b.stream.ReadNarrowString(&text), kResultReadWriteFailed);
        EXPECT_EQ(Text(text), u"abc");
        EXPECT_EQ(b.stream.GetPosition(), 3);
    }
    {
        Borrowed b(Utf16(u"abc"));
        gCString text;
        EXPECT_EQ(b.stream.ReadLine(&text), kResultReadWriteFailed);
        EXPECT_EQ(Text(text), u"abc");
        EXPECT_TRUE(b.stream.IsAtEnd());
    }
    {
        std::vector<uint8_t> odd = Utf16(u"ab");
        odd.push_back('c'); // half a unit
        Borrowed b(odd);
        gCString text;
        // The trailing byte is half a UTF-16 unit: it is consumed, taking the position to 5, but
        // adds no character.
        EXPECT_EQ(b.stream.ReadLine(&text), kResultReadWriteFailed);
        EXPECT_EQ(Text(text), u"ab");
        EXPECT_EQ(b.stream.GetPosition(), 5);
    }
}

TEST(gCMemFile, NarrowModeWritesAndReadsEightBitTexts)
{
    gCMemFile s;
    // In narrow mode WriteString writes 8-bit characters and a one-byte zero.
    s.SetNarrowText(1);
    ASSERT_EQ(s.WriteString(u"ab", true), 0);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'a', 'b', '\r', '\n', 0}));
    ASSERT_EQ(s.Rewind(), 0);
    gCString line;
    ASSERT_EQ(s.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"ab\r\n");
    ASSERT_EQ(s.Rewind(), 0);
    // In narrow mode ReadText also returns the line end, as ReadLine does.
    ASSERT_EQ(s.ReadText(&line), 0);
    EXPECT_EQ(Text(line), u"ab\r\n");
}

// ReadText: texts up to a carriage return or zero; a leading mark or line feed is dropped.
struct ReadTextCase {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<std::u16string> texts; // successive results (each returns 0)
    std::vector<int64_t> positions;    // position after each
    // Expected state of the stream's byteSwapped flag after every text has been read.
    bool swappedAfter;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadTextCase& c, std::ostream* os) { *os << c.name; }

class gCMemFileReadText : public testing::TestWithParam<ReadTextCase> {};

TEST_P(gCMemFileReadText, Reads)
{
    const ReadTextCase& c = GetParam();
    Borrowed b(c.data);
    for (size_t i = 0; i < c.texts.size(); ++i) {
        gCString text;
        ASSERT_EQ(b.stream.ReadText(&text), 0) << i;
        EXPECT_EQ(Text(text), c.texts[i]) << i;
        EXPECT_EQ(b.stream.GetPosition(), c.positions[i]) << i;
    }
    // A big-endian mark sets the flag, and a later little-endian mark clears it.
    EXPECT_EQ(b.stream.byteSwapped, c.swappedAfter);
    gCString text;
    EXPECT_EQ(b.stream.ReadText(&text), kResultReadWriteFailed);
    // Reading never changes the size of a borrowed block.
    EXPECT_EQ(b.stream.size, int64_t(c.data.size()));
}

// CrLfLines traced: 'a', 'b' and CR take 6 bytes and return "ab"; the next read drops the leading
// LF and stops after "cd" and CR at 14; the last read drops the final LF and returns an empty text
// at 16. An unterminated tail returns with 0, unlike ReadLine.
INSTANTIATE_TEST_SUITE_P(
    Cases, gCMemFileReadText,
    testing::Values(
        ReadTextCase{"CrLfLines", Utf16(u"ab\r\ncd\r\n"), {u"ab", u"cd", u""}, {6, 14, 16}, false},
        ReadTextCase{"ZeroEnds", Utf16(std::u16string(u"ab\0cd", 5)), {u"ab", u"cd"}, {6, 10}, false},
        ReadTextCase{"LastCharacterKept", Utf16(u"abc"), {u"abc"}, {6}, false},
        ReadTextCase{"LastLineKept", Utf16(u"ab\r\nxyz"), {u"ab", u"xyz"}, {6, 14}, false},
        ReadTextCase{"InnerLineFeedsKept", Utf16(u"a\nb\nc\r"), {u"a\nb\nc"}, {12}, false},
        ReadTextCase{"LittleEndianMark", Utf16(u"\ufeffab\r"), {u"ab"}, {8}, false},
        ReadTextCase{"BigEndianMark", {0xFE, 0xFF, 0, 'a', 0, 'b', 0, '\r', 0, '\n', 0, 'c'}, {u"ab", u"c"}, {8, 12}, true},
        ReadTextCase{"BigEndianHighLowByte", {0xFE, 0xFF, 0x00, 0xFF, 0x01, 0xFF, 0, '\r'}, {u"\u00ff\u01ff"}, {8}, true},
        ReadTextCase{"MarkSwitchesBack", Concat({0xFE, 0xFF, 0, 'a', 0, '\r'}, Utf16(u"\ufeffb\r")), {u"a", u"b"}, {6, 12}, false}),
    [](const testing::TestParamInfo<ReadTextCase>& info) { return std::string(info.param.name); });
