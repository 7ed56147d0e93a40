// Finding the preview in a painting file, fitting it into a box, and the streams the decoder reads.
#include "thumbnails/preview/gPreviewChunk.h"

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/imaging/CStreamer.h"
#include "tests/support/ThumbnailFiles.h"

namespace {

using testsupport::FileBytes;
using testsupport::PaintingFileBytes;

bool Find(const FileBytes& file, bool preferFull, PreviewChunk* chunk)
{
    platform::MemoryCodecStream stream(file.data(), int64_t(file.size()));
    return gFindPreview(stream, preferFull, chunk);
}

const FileBytes kPng = {0x89, 'P', 'N', 'G', 1, 2, 3};

TEST(gPreviewChunkTest, HeaderTable)
{
    struct Case {
        const char* name;
        FileBytes bytes;
        int32_t format; // 0: refused
        int64_t firstChunk;
    };
    auto with = [](PaintingFileBytes f, uint32_t id) { return f.Chunk(id, kPng).bytes; };
    FileBytes blankless = with(PaintingFileBytes().Header(), kChunkPreview);
    blankless[28] = '.'; // the maker line's final blank
    FileBytes offByOne = with(PaintingFileBytes().Header(), kChunkPreview);
    offByOne[0] ^= 1;
    FileBytes product = with(PaintingFileBytes().Header("Tintora 3"), kChunkPreview);
    const Case cases[] = {
        {"current", with(PaintingFileBytes().Header(), kChunkPreview), 2, 46},
        {"older Tintora", with(PaintingFileBytes().Header("Tintora"), kChunkOldColourPlane), 1, 44},
        {"older Easelkit", with(PaintingFileBytes().Header("Easelkit"), kChunkOldColourPlane), 1, 45},
        {"older file, current preview id", with(PaintingFileBytes().Header("Tintora"), kChunkPreview), 0, 0},
        {"current file, older preview id", with(PaintingFileBytes().Header(), kChunkOldColourPlane), 0, 0},
        {"first byte off", offByOne, 0, 0},
        {"no final blank", blankless, 0, 0},
        // "Tintora 3" begins with "Tintora": an older file whose chunks start 2 bytes early.
        {"another product", product, 1, 44},
        {"foreign", FileBytes(80, 'x'), 0, 0},
        {"cut short", FileBytes(kPaintingMakerLine, kPaintingMakerLine + 20), 0, 0},
    };
    for (const Case& c : cases) {
        PreviewChunk chunk;
        const bool found = Find(c.bytes, false, &chunk);
        if (c.name == std::string("another product")) {
            EXPECT_FALSE(found) << c.name; // its chunk heads are misread and do not fit
            continue;
        }
        ASSERT_EQ(found, c.format != 0) << c.name;
        if (!found) continue;
        EXPECT_EQ(chunk.format, c.format) << c.name;
        EXPECT_EQ(chunk.payload, c.firstChunk + 12) << c.name;
        EXPECT_EQ(chunk.size, int64_t(kPng.size())) << c.name;
    }
}

TEST(gPreviewChunkTest, ChunkWalk)
{
    PreviewChunk chunk;
    // Other chunks are skipped by their sizes.
    const FileBytes skipped = PaintingFileBytes().Header().Canvas(9, 9).Int(kChunkZoom, 3).Chunk(kChunkPreview, kPng).bytes;
    ASSERT_TRUE(Find(skipped, false, &chunk));
    EXPECT_EQ(chunk.payload, int64_t(skipped.size() - kPng.size()));
    // A size of 0 ends the search even when a preview follows.
    EXPECT_FALSE(Find(PaintingFileBytes().Header().Head(kChunkZoom, 0).Chunk(kChunkPreview, kPng).bytes, false, &chunk));
    // A size beyond the end, by one byte, and a size of 2^64 - 1.
    FileBytes beyond = PaintingFileBytes().Header().Chunk(kChunkPreview, kPng).bytes;
    beyond[50] = uint8_t(kPng.size() + 1);
    EXPECT_FALSE(Find(beyond, false, &chunk));
    EXPECT_FALSE(Find(PaintingFileBytes().Header().Head(kChunkZoom, ~0ull).Chunk(kChunkPreview, kPng).bytes, false, &chunk));
    // No preview before the end.
    EXPECT_FALSE(Find(PaintingFileBytes().Header().Canvas(9, 9).bytes, false, &chunk));
    // An older file's background colour before its preview.
    ASSERT_TRUE(Find(PaintingFileBytes().Header("Easelkit").Int(kChunkOldPaperColour, int32_t(0xFF808000))
                         .Chunk(kChunkOldColourPlane, kPng).bytes,
                     false, &chunk));
    EXPECT_TRUE(chunk.hasBackground);
    EXPECT_EQ(chunk.background, 0xFF808000u);
}

TEST(gPreviewChunkTest, TheFullPaintingRightAfterThePreviewServesLargeRequests)
{
    const FileBytes full = {0x89, 'F', 'U', 'L', 'L'};
    const FileBytes file = PaintingFileBytes().Header().Chunk(kChunkPreview, kPng).Chunk(kChunkFullComposite, full)
                               .Int(kChunkColour, 1).bytes;
    PreviewChunk chunk;
    ASSERT_TRUE(Find(file, true, &chunk));
    EXPECT_EQ(chunk.id, uint32_t(kChunkFullComposite));
    EXPECT_EQ(chunk.size, int64_t(full.size()));
    ASSERT_TRUE(Find(file, false, &chunk));
    EXPECT_EQ(chunk.id, uint32_t(kChunkPreview));
    // Not directly after the preview: the preview stays; a preview ending the file stays too.
    ASSERT_TRUE(Find(PaintingFileBytes().Header().Chunk(kChunkPreview, kPng).Int(kChunkColour, 1)
                         .Chunk(kChunkFullComposite, full).bytes,
                     true, &chunk));
    EXPECT_EQ(chunk.id, uint32_t(kChunkPreview));
    ASSERT_TRUE(Find(PaintingFileBytes().Header().Chunk(kChunkPreview, kPng).bytes, true, &chunk));
    EXPECT_EQ(chunk.id, uint32_t(kChunkPreview));
    // A broken head after the preview refuses the large request.
    EXPECT_FALSE(Find(PaintingFileBytes().Header().Chunk(kChunkPreview, kPng).Head(kChunkFullComposite, 99).bytes,
                      true, &chunk));
}

TEST(gPreviewChunkTest, FitTable)
{
    struct Case {
        int32_t w, h, boxW, boxH, tw, th;
    };
    const Case cases[] = {
        {200, 150, 256, 256, 200, 150}, // never enlarged
        {200, 150, 120, 120, 120, 90},  {200, 150, 96, 96, 96, 72},  {150, 200, 96, 96, 72, 96},
        {300, 7, 96, 96, 96, 2},        {200, 200, 64, 64, 64, 64},  {200, 150, 200, 150, 200, 150},
        {200, 150, 63, 96, 63, 47},     // the narrower side of a tall box rules
        {100000, 9, 256, 256, 256, 1},  // 0.023 rows, kept at 1
        {9, 100000, 256, 256, 1, 256},
    };
    for (const Case& c : cases) {
        int32_t tw = 0, th = 0;
        ASSERT_TRUE(gFitPreview(c.w, c.h, c.boxW, c.boxH, &tw, &th));
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
    }
    int32_t tw = 0, th = 0;
    EXPECT_FALSE(gFitPreview(0, 10, 96, 96, &tw, &th));
    EXPECT_FALSE(gFitPreview(10, 10, 96, 0, &tw, &th));
}

TEST(gPreviewChunkTest, TheDecodersStreamsStartAtThePayloadAndStopAtTheirEnd)
{
    // Over the open file: position 0 is the payload, the size runs to the file's end, a read at the
    // end is short.
    gCMemFile file;
    const FileBytes bytes = {9, 9, 9, 1, 2, 3, 4, 5};
    ASSERT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
    ASSERT_EQ(file.Seek(3), 0);
    CStreamer payload(&file);
    payload.reading = true;
    EXPECT_EQ(payload.Tell(), 0);
    EXPECT_EQ(payload.Length(), 5);
    uint8_t out[8] = {};
    EXPECT_EQ(payload.Read(out, 3), 3);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(payload.Read(out, 8), 2);
    EXPECT_EQ(out[1], 5);
    EXPECT_FALSE(payload.Seek(6)); // no seeking past the end while reading
    ASSERT_TRUE(payload.Seek(0));
    EXPECT_EQ(file.GetPosition(), 3);
    // Over the copy: the payload's size, short reads at the end, seeks beyond it refused.
    platform::MemoryCodecStream copy(bytes.data() + 3, 5);
    EXPECT_EQ(copy.Length(), 5);
    ASSERT_TRUE(copy.Seek(4));
    EXPECT_EQ(copy.Read(out, 8), 1);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(copy.Read(out, 8), 0);
    EXPECT_FALSE(copy.Seek(6));
    EXPECT_EQ(copy.Tell(), 5);
}

} // namespace
