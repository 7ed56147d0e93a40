/*
 * Tests chunk streams, in which each chunk is a 4-byte type and an 8-byte size, both
 * little-endian, followed by that many payload bytes. The gWriteChunk functions write whole chunks
 * to a gCStream; gReadChunks walks a stream chunk by chunk, hands each to a callback as a gCChunk
 * whose Payload stream is bounded to the chunk, and then moves to the next header whatever the
 * callback read. Groups nest the same layout inside a payload and are read either through Payload
 * or with gReadChunkGroup. Helpers build chunk bytes by hand, record what a handler saw, and wrap
 * bytes in a memory stream.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gChunks.h"
#include "framework/core/gResult.h"

namespace fs = std::filesystem;

namespace {

using ByteList = std::vector<uint8_t>;

// Copies only the size bytes written, not the whole block behind the stream.
ByteList Bytes(const gCMemFile& s) { return ByteList(s.block->data, s.block->data + s.size); }

// Builds chunk data by hand: type, size and payload.
ByteList& Chunk(ByteList& out, uint32_t type, int64_t size, const ByteList& payload)
{
    // The type as 4 little-endian bytes and then the size as 8 make the 12-byte header; the
    // payload is appended as given, so the declared size may disagree with it on purpose.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(type >> (8 * i)));
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(uint64_t(size) >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The types met, in order, and what each payload's first int32 held.
struct Seen {
    std::vector<std::pair<uint32_t, int32_t>> chunks;
    gChunkHandler Handler()
    {
        return [this](gCChunk& chunk) {
            // -1 marks a payload too short for an int32, since the read's result is ignored.
            int32_t v = -1;
            (void)chunk.Payload().ReadInt32(&v);
            chunks.emplace_back(chunk.type, v);
            // Returning 0 lets the walk go on.
            return 0;
        };
    }
};

// Little-endian, matching the chunk writers.
ByteList Int32Bytes(int32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// A borrowed stream over the bytes (its block is exactly their size).
struct Over {
    // Members are initialized in declaration order, so bytes is moved in before block points at
    // its data and stream wraps block; reordering the fields would leave block pointing into a
    // moved-from vector.
    explicit Over(ByteList data) : bytes(std::move(data)), block(bytes.data(), int32_t(bytes.size())), stream(&block) {}
    ByteList bytes;
    gCOSMemBlock block;
    gCMemFile stream;
};

// A file in the temporary folder named after the running test.
class TempFile {
public:
    // Naming the file after the running test keeps tests from sharing one file.
    TempFile()
        : path_(fs::temp_directory_path() /
                (std::string("tz_gChunksTest_") + testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
    }
    // Removes the file even when the test fails partway through.
    ~TempFile() { fs::remove(path_); }
    gCFRef Ref() const { return gCFRef(gCString::FromUtf8(path_.string())); }

private:
    fs::path path_;
};

} // namespace

TEST(gChunks, FourCharacterCodes)
{
    // The first character is the highest byte, so 'n' is the top byte, 0x6E.
    static_assert(gFourCC("nois") == 0x6E6F6973u);
    static_assert(gFourCC("actv") == 0x61637476u);
    gCMemFile s;
    ASSERT_EQ(gWriteChunkInt(&s, gFourCC("nois"), 1), 0);
    // Written little-endian, the code's bytes come out reversed as s, i, o, n.
    EXPECT_EQ(ByteList(s.block->data, s.block->data + 4), (ByteList{'s', 'i', 'o', 'n'}));
}

TEST(gChunks, WritersProduceExactBytes)
{
    struct Case {
        const char* name;
        int32_t (*write)(gCStream*);
        ByteList bytes;
    };
    // 4905 is 0x1329, so its payload is 29 13 00 00; -1.5f is 0xBFC00000; a point is x and then y
    // as int32; the wide string is its units, then CR LF and a zero unit, ten bytes in all.
    const Case cases[] = {
        {"Int", [](gCStream* s) { return gWriteChunkInt(s, 0xFF003004, 4905); },
         {0x04, 0x30, 0x00, 0xFF, 4, 0, 0, 0, 0, 0, 0, 0, 0x29, 0x13, 0, 0}},
        {"UInt", [](gCStream* s) { return gWriteChunkUInt(s, 1, 0xFFFFFFFEu); },
         {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"Float", [](gCStream* s) { return gWriteChunkFloat(s, 2, -1.5f); },
         {2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0xBF}},
        {"Int64", [](gCStream* s) { return gWriteChunkInt64(s, 3, 0x0102030405060708ull); },
         {3, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"Point", [](gCStream* s) { return gWriteChunkPoint(s, 4, gCPoint{-1, 2}); },
         {4, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
        {"FPoint", [](gCStream* s) { return gWriteChunkFPoint(s, 5, gCFPoint{1.0f, 2.0f}); },
         {5, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}},
        {"Bytes", [](gCStream* s) { return gWriteChunkBytes(s, 6, "xyz", 3); },
         {6, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 'x', 'y', 'z'}},
        {"String", [](gCStream* s) { return gWriteChunkString(s, 7, u"ab"); },
         {7, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 0, '\r', 0, '\n', 0, 0, 0}},
    };
    for (const Case& c : cases) {
        gCMemFile s;
        ASSERT_EQ(c.write(&s), 0) << c.name;
        EXPECT_EQ(Bytes(s), c.bytes) << c.name;
        // Each writer refuses a null stream.
        EXPECT_EQ(c.write(nullptr), kResultBadParameter) << c.name;
    }
}

TEST(gChunks, BytesWriterRefusesNothingToWrite)
{
    gCMemFile s;
    // A null source, a zero count and a negative count are all refused, and nothing reaches the
    // stream.
    EXPECT_EQ(gWriteChunkBytes(&s, 1, nullptr, 4), kResultBadParameter);
    EXPECT_EQ(gWriteChunkBytes(&s, 1, "a", 0), kResultBadParameter);
    EXPECT_EQ(gWriteChunkBytes(&s, 1, "a", -4), kResultBadParameter);
    EXPECT_EQ(s.size, 0);
}

TEST(gChunks, StringChunksDeclareWhatIsWritten)
{
    TempFile temp;
    const gCFRef ref = temp.Ref();
    gCFile f;
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessWrite), 0);
    ASSERT_EQ(gWriteChunkString(&f, 9, u"ab"), 0);
    // From here on the file writes narrow text, so later string chunks hold one byte per
    // character.
    f.SetNarrowText(1);
    ASSERT_EQ(gWriteChunkString(&f, 9, u"ab"), 0);
    // Narrow: a surrogate pair is one byte, and a text beyond the 4095 bytes of the shared
    // conversion buffer is declared and written whole.
    ASSERT_EQ(gWriteChunkString(&f, 9, u"x\U0001F600"), 0);
    const std::u16string longText(5000, u'L');
    ASSERT_EQ(gWriteChunkString(&f, 9, longText.c_str()), 0);
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessRead), 0);

    CMemBlock all;
    // The whole file is read into a block so that its chunks can be walked as a memory stream.
    ASSERT_TRUE(all.SetSize(int32_t(f.GetLength()), false));
    ASSERT_EQ(f.ReadBytes(all.data, uint32_t(all.count)), 0);
    gCMemFile s(&all);
    std::vector<ByteList> payloads;
    ASSERT_EQ(gReadChunks(s, [&](gCChunk& chunk) {
                  // chunk.size is the declared payload size, so each payload is read whole.
                  ByteList payload(size_t(chunk.size));
                  EXPECT_EQ(chunk.Payload().ReadBytes(payload.data(), uint32_t(payload.size())), 0);
                  payloads.push_back(payload);
                  return 0;
              }),
              0);
    ASSERT_EQ(payloads.size(), 4u);
    // In the file the wide chunk holds 8 bytes, the two units and CR LF, without the zero unit
    // seen when writing to memory.
    EXPECT_EQ(payloads[0], (ByteList{'a', 0, 'b', 0, '\r', 0, '\n', 0}));
    EXPECT_EQ(payloads[1], (ByteList{'a', 'b', '\r', '\n'}));
    EXPECT_EQ(payloads[2], (ByteList{'x', '?', '\r', '\n'}));
    // 5000 bytes of text plus CR LF.
    EXPECT_EQ(payloads[3].size(), 5002u);
    EXPECT_EQ(payloads[3][5001], '\n');
}

TEST(gChunks, ReaderSkipsUnknownChunksByTheirSize)
{
    ByteList data;
    // The handler below reads nothing, yet the reader still finds the second chunk through the
    // first one's size.
    Chunk(data, 0x11, 20, ByteList(20, 0xEE));
    Chunk(data, 0x22, 4, Int32Bytes(77));
    Over over(data);
    std::vector<int64_t> starts;
    ASSERT_EQ(gReadChunks(over.stream, [&](gCChunk& chunk) {
                  starts.push_back(chunk.start);
                  return 0;
              }),
              0);
    // The second chunk starts at 12 + 20 = 32.
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 32}));
    EXPECT_TRUE(over.stream.IsAtEnd());
}

TEST(gChunks, HandlerCannotReadIntoTheNextChunk)
{
    ByteList data;
    Chunk(data, 0x11, 4, Int32Bytes(1));
    Chunk(data, 0x22, 4, Int32Bytes(2));
    Over over(data);
    std::vector<uint32_t> types;
    ASSERT_EQ(gReadChunks(over.stream, [&](gCChunk& chunk) {
                  types.push_back(chunk.type);
                  ByteList greedy(100, 0);
                  gCStream& payload = chunk.Payload();
                  // The read of 100 bytes stops at the payload's 4 bytes, so the position ends at
                  // 4 and not in the next chunk's header.
                  EXPECT_EQ(payload.ReadBytes(greedy.data(), 100), 0);
                  EXPECT_EQ(payload.GetPosition(), 4);
                  int32_t more = 0;
                  // Past the payload, reads and seeks fail even though the stream behind holds
                  // another chunk.
                  EXPECT_EQ(payload.ReadInt32(&more), kResultReadWriteFailed);
                  EXPECT_EQ(payload.Seek(5), kResultReadWriteFailed);
                  return 0;
              }),
              0);
    EXPECT_EQ(types, (std::vector<uint32_t>{0x11, 0x22}));
}

TEST(gChunks, UnusableSizesStopWith17)
{
    struct Case {
        const char* name;
        int64_t size;
        size_t payload;
    };
    // The whole stream is 12 + 4 + 12 + 40 = 68 bytes: 40 fits in the whole length but not in what
    // remains behind the header.
    const Case cases[] = {{"Zero", 0, 40}, {"Negative", -8, 40}, {"LargerThanRemains", 41, 40}, {"Huge", int64_t(1) << 62, 40}};
    for (const Case& c : cases) {
        ByteList data;
        Chunk(data, 0x11, 4, Int32Bytes(5));
        Chunk(data, 0x22, c.size, ByteList(c.payload, 0));
        Over over(data);
        Seen seen;
        // Zero, negative and too-large sizes all end the walk with kResultInvalidFile, after the
        // first chunk's handler has already run.
        EXPECT_EQ(gReadChunks(over.stream, seen.Handler()), kResultInvalidFile) << c.name;
        EXPECT_EQ(seen.chunks.size(), 1u) << c.name; // what came before is kept
    }
    // A header cut short by the end of the data: its read fails, with the read's code.
    ByteList data;
    Chunk(data, 0x11, 4, Int32Bytes(5));
    // Five bytes cannot hold a 12-byte header.
    data.insert(data.end(), {1, 2, 3, 4, 5});
    Over over(data);
    Seen seen;
    EXPECT_EQ(gReadChunks(over.stream, seen.Handler()), kResultReadWriteFailed);
    EXPECT_EQ(seen.chunks.size(), 1u);
    // Inside a group that the data goes on behind, a remainder too short for a header is a wrong
    // group size.
    ByteList group;
    Chunk(group, 0x11, 4, Int32Bytes(5));
    group.insert(group.end(), {1, 2, 3, 4, 5});
    // Twenty more bytes follow, so the cut header is not at the stream's end.
    group.insert(group.end(), 20, 0);
    Over grouped(group);
    // The group is 16 + 5 = 21 bytes: the first chunk fits, and the 5 left inside the group are
    // too few for a header, so the group is refused even though the stream could supply more
    // bytes.
    EXPECT_EQ(gReadChunkGroup(grouped.stream, 16 + 5, seen.Handler()), kResultInvalidFile);
}

TEST(gChunks, HandlerResultEndsTheReading)
{
    ByteList data;
    Chunk(data, 0x11, 4, Int32Bytes(1));
    Chunk(data, 0x22, 4, Int32Bytes(2));
    Over over(data);
    int32_t calls = 0;
    // The first call returns kResultDamaged, which stops the walk and becomes its result; the
    // second chunk is never handed over.
    EXPECT_EQ(gReadChunks(over.stream, [&](gCChunk&) { return ++calls == 1 ? kResultDamaged : 0; }), kResultDamaged);
    EXPECT_EQ(calls, 1);
}

TEST(gChunks, GroupChunks)
{
    ByteList inner;
    Chunk(inner, 0xA1, 4, Int32Bytes(10));
    Chunk(inner, 0xA2, 4, Int32Bytes(20));
    ByteList data;
    // Offsets: chunk 0x01 at 0, group 0x0F at 16 with a 32-byte payload of two 16-byte chunks, and
    // chunk 0x02 at 60.
    Chunk(data, 0x01, 4, Int32Bytes(1));
    Chunk(data, 0x0F, int64_t(inner.size()), inner);
    Chunk(data, 0x02, 4, Int32Bytes(2));

    // Through the payload of the group chunk.
    {
        Over over(data);
        Seen outer;
        Seen sub;
        ASSERT_EQ(gReadChunks(over.stream, [&](gCChunk& chunk) {
                      // Reading the group through its payload starts a second walk that is bounded
                      // to the group.
                      if (chunk.type == 0x0F) return gReadChunks(chunk.Payload(), sub.Handler());
                      return outer.Handler()(chunk);
                  }),
                  0);
        EXPECT_EQ(outer.chunks, (std::vector<std::pair<uint32_t, int32_t>>{{0x01, 1}, {0x02, 2}}));
        EXPECT_EQ(sub.chunks, (std::vector<std::pair<uint32_t, int32_t>>{{0xA1, 10}, {0xA2, 20}}));
    }
    // By hand: the group's header, then its sub-chunks, leaving the stream behind the group.
    {
        Over over(data);
        // Offset 16 is the group's header, read by hand so that its size can be passed to
        // gReadChunkGroup.
        ASSERT_EQ(over.stream.Seek(16), 0);
        uint32_t type = 0;
        int64_t size = 0;
        ASSERT_EQ(over.stream.ReadUInt32(&type), 0);
        ASSERT_EQ(over.stream.ReadInt64(&size), 0);
        Seen sub;
        ASSERT_EQ(gReadChunkGroup(over.stream, size, sub.Handler()), 0);
        EXPECT_EQ(sub.chunks.size(), 2u);
        // After the group the stream sits at 16 + 12 + 32 = 60, the next chunk's header.
        EXPECT_EQ(over.stream.GetPosition(), 16 + 12 + size);
    }
    // A sub-chunk reaching past its group is refused even though the stream goes on.
    {
        ByteList badInner;
        // This sub-chunk declares 20 bytes, but its group payload holds only 16: 12 of header and
        // 4 of data.
        Chunk(badInner, 0xA1, 20, Int32Bytes(10));
        ByteList bad;
        Chunk(bad, 0x0F, int64_t(badInner.size()), badInner);
        Chunk(bad, 0x02, 20, ByteList(20, 0));
        Over over(bad);
        // Offset 12 skips the group's own header and lands on its payload.
        ASSERT_EQ(over.stream.Seek(12), 0);
        Seen sub;
        EXPECT_EQ(gReadChunkGroup(over.stream, int64_t(badInner.size()), sub.Handler()), kResultInvalidFile);
        EXPECT_TRUE(sub.chunks.empty());
        ASSERT_EQ(over.stream.Seek(0), 0);
        // The nested walk through Payload refuses the same sub-chunk, and the outer walk returns
        // that error.
        EXPECT_EQ(gReadChunks(over.stream, [&](gCChunk& chunk) { return gReadChunks(chunk.Payload(), sub.Handler()); }),
                  kResultInvalidFile);
    }
}

TEST(gChunks, ReadsFromAFile)
{
    TempFile temp;
    const gCFRef ref = temp.Ref();
    gCFile f;
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessWrite), 0);
    ASSERT_EQ(gWriteChunkInt(&f, 0x31, 31), 0);
    gCMemFile record;
    ASSERT_EQ(gWriteChunkInt(&record, 0x41, 41), 0);
    ASSERT_EQ(gWriteChunkPoint(&record, 0x42, gCPoint{4, 2}), 0);
    // The record's chunks are written as the raw payload of chunk 0x40, which makes it a group.
    ASSERT_EQ(gWriteChunkBytes(&f, 0x40, record.block->data, int32_t(record.size)), 0);
    ASSERT_EQ(gWriteChunkString(&f, 0x50, u"tail"), 0);
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessRead), 0);

    Seen top;
    Seen sub;
    gCString text;
    ASSERT_EQ(gReadChunks(f, [&](gCChunk& chunk) {
                  if (chunk.type == 0x40) return gReadChunks(chunk.Payload(), sub.Handler());
                  // ReadText gives "tail" without the CR LF that the writer appended.
                  if (chunk.type == 0x50) return chunk.Payload().ReadText(&text);
                  return top.Handler()(chunk);
              }),
              0);
    EXPECT_EQ(top.chunks, (std::vector<std::pair<uint32_t, int32_t>>{{0x31, 31}}));
    // The point chunk's first int32 is its x, 4.
    EXPECT_EQ(sub.chunks, (std::vector<std::pair<uint32_t, int32_t>>{{0x41, 41}, {0x42, 4}}));
    EXPECT_EQ(std::u16string(text.View()), u"tail");
    // The walk ends at the end of the file.
    EXPECT_TRUE(f.IsAtEnd());
}
