// The view of one chunk's payload inside a file: reads, texts and seeks stay inside the payload.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/document/CChunkPayloadStream.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/ResourceBytes.h"

namespace {

class ChunkPayloadStream : public ::testing::Test {
protected:
    ChunkPayloadStream()
    {
        // "ab" before the payload, the payload "cdef" + a UTF-16 "Hi" and its terminator, "gh" after.
        testsupport::WriteFileBytes(path, {'a', 'b', 'c', 'd', 'e', 'f', 'H', 0, 'i', 0, 0, 0, 'g', 'h'});
        gCFRef ref(gCString::FromUtf8(path.string()));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
    }

    tztest::TempDir dir{"payload"};
    std::filesystem::path path = dir.Path() / "chunks.bin";
    gCFile file;
};

TEST_F(ChunkPayloadStream, ReadsStopAtThePayloadsEnd)
{
    CChunkPayloadStream payload(file, 2, 10);
    ASSERT_EQ(payload.error, kResultSuccess);
    EXPECT_EQ(payload.GetLength(), 10);
    EXPECT_EQ(payload.GetPosition(), 0);
    uint32_t word = 0;
    ASSERT_EQ(payload.ReadUInt32(&word), kResultSuccess);
    EXPECT_EQ(word, 0x66656463u); // "cdef"
    gCString text;
    ASSERT_EQ(payload.ReadLine(&text), kResultSuccess);
    EXPECT_EQ(text.View(), u"Hi");
    EXPECT_TRUE(payload.IsAtEnd());
    uint8_t byte = 0;
    EXPECT_EQ(payload.ReadUInt8(&byte), kResultReadWriteFailed); // "gh" lies behind the payload

    // A read running past the end takes what is there.
    ASSERT_EQ(payload.Seek(8), kResultSuccess);
    uint8_t four[4] = {9, 9, 9, 9};
    ASSERT_EQ(payload.ReadBytes(four, 4), kResultSuccess);
    EXPECT_EQ(payload.GetPosition(), 10);
    EXPECT_EQ(four[2], 9);
}

TEST_F(ChunkPayloadStream, SeeksAndTextsStayInside)
{
    CChunkPayloadStream payload(file, 2, 4); // "cdef" alone: its text has no terminator inside
    EXPECT_EQ(payload.Seek(5), kResultReadWriteFailed);
    EXPECT_EQ(payload.Seek(-1), kResultReadWriteFailed);
    gCString text;
    EXPECT_EQ(payload.ReadNarrowString(&text), kResultReadWriteFailed);
    EXPECT_EQ(text.View(), u"cdef");
    EXPECT_EQ(payload.WriteBytes("x", 1), kResultInvalidFile);
}

} // namespace
