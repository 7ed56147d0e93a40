/*
 * Tests CNoise: its defaults, and the setters that keep the two scales close to each other. Other
 * setters pick type and blend functions, and one blend mode draws from the process-wide
 * gNoiseSeed. It also checks that the shared gradient table is filled only once. The save format
 * is a 'nois' chunk of tagged sub-chunks, which Load reads back. A hand-built chunk helper writes
 * the header with a patched body size, so Load can be fed unknown tags, short values, oversized
 * lengths and foreign gradients.
 */
#include "framework/imaging/CNoise.h"

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/core/gChunks.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gCNoiseSeed.h"

namespace {

// Keeps the process-wide seed out of other tests' way.
class NoiseSettings : public ::testing::Test {
protected:
    void SetUp() override { saved_ = gNoiseSeed; }
    void TearDown() override { gNoiseSeed = saved_; }
    gCRandom saved_;
};

TEST_F(NoiseSettings, DefaultsAndSetters)
{
    CNoise noise;
    // A default noise has type 4, blend 0, and a gradient whose 16-bit grey form is set and dirty.
    // Building it has already filled the shared gradient table.
    EXPECT_EQ(noise.scaleX, 0.1f);
    EXPECT_EQ(noise.scaleY, 0.1f);
    EXPECT_EQ(noise.type, 4);
    EXPECT_EQ(noise.typeFunction, gNoiseTypeFunction(4));
    EXPECT_EQ(noise.blendFunction, CNoise::GetBlendFunction(0));
    EXPECT_EQ(noise.gradient.GetGrey16(), 1);
    EXPECT_TRUE(noise.gradient.IsDirty());
    EXPECT_NE(gNoiseGradients[0].x | gNoiseGradients[0].y, 0);

    // The expectations fit a rule that the other scale is kept within a factor of 30. SetScaleX(3)
    // lifts scaleY from 0.05 to 3 / 30 = 0.1 and lowers 100 to 3 * 30 = 90. SetScaleY(2) lowers
    // scaleX from 500 to 60, and either setter marks the noise dirty.
    noise.scaleY = 0.05f;
    noise.SetScaleX(3.0f);
    EXPECT_FLOAT_EQ(noise.scaleY, 0.1f);
    noise.scaleY = 100.0f;
    noise.SetScaleX(3.0f);
    EXPECT_FLOAT_EQ(noise.scaleY, 90.0f);
    noise.scaleX = 500.0f;
    noise.SetScaleY(2.0f);
    EXPECT_FLOAT_EQ(noise.scaleX, 60.0f);
    EXPECT_EQ(noise.dirty, 1);

    // A type beyond the table leaves no type function, while 22 selects a valid one.
    noise.SetType(40);
    EXPECT_EQ(noise.typeFunction, nullptr);
    noise.SetType(22);
    EXPECT_EQ(noise.typeFunction, gNoiseTypeFunction(22));

    // Blend mode 11 steps gNoiseSeed once: from {0, 0} the value 0x3A44 picks type 0x3A44 * 38 >> 16.
    gNoiseSeed = gCRandom{};
    // 0x3A44 * 38 = 566808, and shifting that right by 16 leaves 8. Mode 11 also clears
    // blendFunction but leaves the primary type function untouched.
    noise.SetBlend(11);
    EXPECT_EQ(gNoiseSeed.s1, 214013u);
    EXPECT_EQ(gNoiseSeed.s2, 0x9E3779B9u);
    EXPECT_EQ(noise.secondType, 8);
    EXPECT_EQ(noise.secondTypeFunction, gNoiseTypeFunction(8));
    EXPECT_EQ(noise.blendFunction, nullptr);
    EXPECT_EQ(noise.typeFunction, gNoiseTypeFunction(22));
    noise.SetBlend(3);
    EXPECT_EQ(gNoiseSeed.s1, 214013u); // other modes leave the seed
    EXPECT_EQ(noise.blendFunction, CNoise::GetBlendFunction(3));
}

TEST_F(NoiseSettings, SecondConstructionKeepsTheGradientVectors)
{
    // The gradient table is global and filled once, so building a second CNoise leaves entries 0
    // and 4095 as the first construction set them.
    CNoise first;
    const gCNoiseGradient g0 = gNoiseGradients[0], g4095 = gNoiseGradients[4095];
    CNoise second;
    EXPECT_EQ(gNoiseGradients[0].x, g0.x);
    EXPECT_EQ(gNoiseGradients[4095].y, g4095.y);
}

TEST_F(NoiseSettings, SaveLayoutAndRoundTrip)
{
    CNoise noise;
    noise.SetScaleX(0.5f);
    noise.SetScaleY(0.25f);
    noise.angle = 1.5f;
    noise.active = 0;
    noise.panX = -3.0f;
    noise.panY = 7.0f;
    noise.blendAmount = 0.75f;
    noise.SetType(13);
    noise.SetBlend(9);
    noise.seed = 0x0123456789ABCDEFull;
    // SetPoint returns 1 when it adds the point. After the round trip that point is the middle of
    // three.
    EXPECT_EQ(noise.gradient.SetPoint(0xFF804020u, 0.5f), 1);

    gCMemFile file;
    // Each sub-chunk is a 4-byte tag, an 8-byte size and its value, so a float takes 16 bytes and
    // an 8-byte value takes 20. The outer header is likewise 12 bytes.
    ASSERT_EQ(noise.Save(&file), kResultSuccess);
    // Nine sub-chunks: 20 + 16 + 16 + 20 + 16 + 16 + 16 + (12 + 20 + 3 * 8) + 20 bytes.
    ASSERT_EQ(file.GetLength(), 12 + 196);
    const uint8_t* b = file.block->data;
    EXPECT_EQ(b[0], 's');
    EXPECT_EQ(b[3], 'n');
    // b[4] is the low byte of the 64-bit body size.
    EXPECT_EQ(b[4], 196);
    EXPECT_EQ(b[12], 'l'); // 'scal' stored little-endian
    // The sub-chunks before 'grad' add up to 120 bytes, so its tag starts at 12 + 120 = 132 and
    // its size field at 136. That field holds the 56 - 12 = 44 bytes of the gradient.
    EXPECT_EQ(b[132], 'd');     // 'grad' after 'blnd'
    EXPECT_EQ(b[136], 44);      // its patched size: the gradient's stored form
    // 'seed' starts at 12 + 176 = 188, right after the gradient's 56 bytes.
    EXPECT_EQ(b[188], 'd');     // 'seed' last

    ASSERT_EQ(file.Rewind(), kResultSuccess);
    CNoise back;
    ASSERT_EQ(back.Load(&file), kResultSuccess);
    // Load consumes exactly the chunk, rebuilds the type function from the stored type and marks
    // the loaded noise dirty.
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_EQ(back.scaleX, 0.5f);
    EXPECT_EQ(back.scaleY, 0.25f);
    EXPECT_EQ(back.angle, 1.5f);
    EXPECT_EQ(back.active, 0);
    EXPECT_EQ(back.GetPan(), (gCFPoint{-3.0f, 7.0f}));
    EXPECT_EQ(back.blendAmount, 0.75f);
    EXPECT_EQ(back.type, 13);
    EXPECT_EQ(back.typeFunction, gNoiseTypeFunction(13));
    EXPECT_EQ(back.blend, 9);
    EXPECT_EQ(back.seed, 0x0123456789ABCDEFull);
    ASSERT_EQ(back.gradient.GetPoints().Count(), 3);
    EXPECT_EQ(back.gradient.GetPoints()[1].colour, 0xFF804020u);
    EXPECT_EQ(back.gradient.GetGrey16(), 1);
    EXPECT_EQ(back.dirty, 1);
}

// A 'nois' chunk written by hand: header, then the given body.
struct NoiseChunk {
    // sizeAt is the offset of the 64-bit size field, which End patches once the body has been
    // written.
    gCMemFile file;
    int64_t sizeAt = 0;
    NoiseChunk()
    {
        EXPECT_EQ(file.WriteUInt32(CNoise::kChunkNoise), kResultSuccess);
        sizeAt = file.GetPosition();
        EXPECT_EQ(file.WriteInt64(0), kResultSuccess);
    }
    void End(int64_t extra = 0)
    {
        const int64_t end = file.GetPosition();
        EXPECT_EQ(file.Seek(sizeAt), kResultSuccess);
        // The size counts the bytes after the size field. extra lets a test claim a body longer
        // than the bytes actually written.
        EXPECT_EQ(file.WriteInt64(end - sizeAt - 8 + extra), kResultSuccess);
        EXPECT_EQ(file.Seek(end), kResultSuccess);
    }
};

TEST_F(NoiseSettings, LoadSkipsUnknownSubChunksAndStopsAtTheBody)
{
    NoiseChunk chunk;
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    // An unknown tag is skipped by its stated size, so the angle after it is still read.
    ASSERT_EQ(gWriteChunkBytes(&chunk.file, gFourCC("zzzz"), junk, 5), kResultSuccess);
    ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 2.5f), kResultSuccess);
    chunk.End();
    const int64_t bodyEnd = chunk.file.GetPosition();
    // This chunk lies past the patched body end. Load must stop at the body end and leave it
    // unread, which keeps angle at 2.5.
    ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 9.0f), kResultSuccess); // not ours
    ASSERT_EQ(chunk.file.Rewind(), kResultSuccess);
    CNoise noise;
    ASSERT_EQ(noise.Load(&chunk.file), kResultSuccess);
    EXPECT_EQ(noise.angle, 2.5f);
    EXPECT_EQ(chunk.file.GetPosition(), bodyEnd);
}

TEST_F(NoiseSettings, LoadRejectsBadData)
{
    {
        gCMemFile file;
        // A wrong outer tag is refused as a bad parameter.
        ASSERT_EQ(file.WriteUInt32(gFourCC("noiz")), kResultSuccess);
        ASSERT_EQ(file.Rewind(), kResultSuccess);
        CNoise noise;
        EXPECT_EQ(noise.Load(&file), kResultBadParameter);
    }
    {
        // Only the header: the stream ends after the length.
        NoiseChunk chunk;
        ASSERT_EQ(chunk.file.Rewind(), kResultSuccess);
        CNoise noise;
        // A header whose size is zero, with the stream ending right after it, still loads
        // successfully.
        EXPECT_EQ(noise.Load(&chunk.file), kResultSuccess);
    }
    {
        // An empty body with more data behind it: nothing to read, nothing changes.
        NoiseChunk chunk;
        chunk.End();
        const int64_t bodyEnd = chunk.file.GetPosition();
        ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 9.0f), kResultSuccess); // not ours
        ASSERT_EQ(chunk.file.Rewind(), kResultSuccess);
        CNoise noise;
        EXPECT_EQ(noise.Load(&chunk.file), kResultSuccess);
        EXPECT_EQ(chunk.file.GetPosition(), bodyEnd);
        EXPECT_EQ(noise.angle, 0.0f);
        // Since nothing was read, the noise is not marked dirty.
        EXPECT_EQ(noise.dirty, 0);
    }
    {
        // A body size beyond the stream.
        NoiseChunk chunk;
        ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 2.5f), kResultSuccess);
        // The size field claims 1000 bytes more than the stream holds, which Load reports as an
        // invalid file.
        chunk.End(1000);
        ASSERT_EQ(chunk.file.Rewind(), kResultSuccess);
        CNoise noise;
        EXPECT_EQ(noise.Load(&chunk.file), kResultInvalidFile);
    }
    {
        // A sub-chunk too short for its value, after one that is read.
        NoiseChunk chunk;
        ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAmount, 0.5f), kResultSuccess);
        const uint8_t two[2] = {0, 0};
        // Two bytes are too short for a type value. The amount read before it is kept while type
        // stays at its default 4, so a failed load can leave earlier fields updated.
        ASSERT_EQ(gWriteChunkBytes(&chunk.file, CNoise::kChunkType, two, 2), kResultSuccess);
        chunk.End();
        ASSERT_EQ(chunk.file.Rewind(), kResultSuccess);
        CNoise noise;
        EXPECT_EQ(noise.Load(&chunk.file), kResultInvalidFile);
        EXPECT_EQ(noise.blendAmount, 0.5f);
        EXPECT_EQ(noise.type, 4);
    }
    {
        // A sub-chunk size reaching past the body.
        NoiseChunk chunk;
        ASSERT_EQ(chunk.file.WriteUInt32(CNoise::kChunkAngle), kResultSuccess);
        // The angle claims 64 bytes inside a 16-byte body. The four 16-byte chunks behind the body
        // make the stream long enough to hold those bytes, so only a check against the body end
        // rejects it, and angle is left unread.
        ASSERT_EQ(chunk.file.WriteInt64(64), kResultSuccess);
        ASSERT_EQ(chunk.file.WriteFloat(1.0f), kResultSuccess);
        chunk.End();
        ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 3.0f), kResultSuccess);
        ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 3.0f), kResultSuccess);
        ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 3.0f), kResultSuccess);
        ASSERT_EQ(gWriteChunkFloat(&chunk.file, CNoise::kChunkAngle, 3.0f), kResultSuccess);
        ASSERT_EQ(chunk.file.Rewind(), kResultSuccess);
        CNoise noise;
        EXPECT_EQ(noise.Load(&chunk.file), kResultInvalidFile);
        EXPECT_EQ(noise.angle, 0.0f);
    }
    {
        // A gradient of another version fails with the gradient's code.
        NoiseChunk chunk;
        // A gradient record carrying 7 after its type code is refused by the gradient, and Load
        // passes that kResultBadParameter on.
        const uint32_t grad[5] = {CGradient::kTypeCode, 7, 0, 0, 0};
        ASSERT_EQ(gWriteChunkBytes(&chunk.file, CNoise::kChunkGradient, grad, sizeof grad), kResultSuccess);
        chunk.End();
        ASSERT_EQ(chunk.file.Rewind(), kResultSuccess);
        CNoise noise;
        EXPECT_EQ(noise.Load(&chunk.file), kResultBadParameter);
    }
}

} // namespace
