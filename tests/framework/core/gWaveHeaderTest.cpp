/*
 * Tests gReadWaveHeader on generated RIFF wave bytes. Each case changes a default WaveLayout
 * through a lambda; WaveFile turns the layout into bytes, and those bytes are read from a memory
 * stream. On success, the case checks the format, the data length, and that the stream is left at
 * the first sample byte. On failure, it checks only that a reason text was given. Bytes that do
 * not begin as a wave get kResultNotWritten instead, and reading begins at the stream's current
 * position, with lengths bounded by the stream's end.
 */
#include "framework/core/gWaveHeader.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "tests/support/WaveBytes.h"

namespace {

using tztest::WaveFile;
using tztest::WaveLayout;

// bits, channels and dataLength default to what the unchanged layout should yield (8-bit mono, 64
// sample bytes), so only the cases that alter them list them.
struct Case {
    const char* name;
    std::function<void(WaveLayout&)> change;
    int32_t result;
    int32_t bits = 8;
    int32_t channels = 1;
    uint32_t dataLength = 64;
};

TEST(WaveHeader, AcceptsPcmEightAndSixteenBitMonoAndStereoOnly)
{
    const Case cases[] = {
        {"8-bit mono", [](WaveLayout&) {}, kResultSuccess},
        {"16-bit stereo", [](WaveLayout& s) { s.bits = 16, s.channels = 2; }, kResultSuccess, 16, 2},
        {"8-bit stereo", [](WaveLayout& s) { s.channels = 2; }, kResultSuccess, 8, 2},
        {"16-bit mono", [](WaveLayout& s) { s.bits = 16; }, kResultSuccess, 16, 1},
        {"bits 0 with block align 1 reads as 8", [](WaveLayout& s) { s.bits = 0, s.blockAlign = 1; }, kResultSuccess},
        {"longer fmt chunk (18 bytes)", [](WaveLayout& s) { s.formatLength = 18; }, kResultSuccess},
        {"fact chunk before data", [](WaveLayout& s) { s.firstChunk = "fact"; }, kResultSuccess},
        {"odd fmt chunk with its pad byte", [](WaveLayout& s) { s.formatLength = 17, s.padFormat = true; }, kResultSuccess},
        {"odd fmt chunk without a pad byte", [](WaveLayout& s) { s.formatLength = 17; }, kResultSuccess},
        {"odd fact chunk without a pad byte", [](WaveLayout& s) { s.firstChunk = "fact", s.firstChunkLength = 5; }, kResultSuccess},
        {"empty data chunk", [](WaveLayout& s) { s.samples.clear(); }, kResultSuccess, 8, 1, 0},
        // Refused.
        {"32-bit float (tag 3)", [](WaveLayout& s) { s.tag = 3, s.bits = 32; }, kResultInvalidFile},
        {"float tag with 8-bit fields", [](WaveLayout& s) { s.tag = 3; }, kResultInvalidFile},
        {"extensible tag", [](WaveLayout& s) { s.tag = 0xFFFE; }, kResultInvalidFile},
        {"ADPCM tag", [](WaveLayout& s) { s.tag = 2; }, kResultInvalidFile},
        {"24-bit PCM", [](WaveLayout& s) { s.bits = 24; }, kResultInvalidFile},
        {"32-bit PCM", [](WaveLayout& s) { s.bits = 32; }, kResultInvalidFile},
        {"4-bit PCM", [](WaveLayout& s) { s.bits = 4, s.blockAlign = 1; }, kResultInvalidFile},
        {"no channels", [](WaveLayout& s) { s.channels = 0, s.blockAlign = 1; }, kResultInvalidFile},
        {"six channels", [](WaveLayout& s) { s.channels = 6; }, kResultInvalidFile},
        {"block align 0", [](WaveLayout& s) { s.blockAlign = 0; }, kResultInvalidFile},
        {"block align disagrees", [](WaveLayout& s) { s.bits = 16, s.blockAlign = 4; }, kResultInvalidFile},
        {"fmt chunk shorter than its fields", [](WaveLayout& s) { s.formatLength = 14; }, kResultInvalidFile},
        {"fmt chunk past the end", [](WaveLayout& s) { s.formatLength = 4000, s.cutTo = 100, s.riffLength = 0; }, kResultInvalidFile},
        {"LIST chunk before data", [](WaveLayout& s) { s.firstChunk = "LIST"; }, kResultInvalidFile},
        {"fact chunk past the end", [](WaveLayout& s) { s.firstChunk = "fact", s.firstChunkLength = 0x7FFFFFF0, s.firstChunkBody = 4; }, kResultInvalidFile},
        {"data larger than the file", [](WaveLayout& s) { s.dataLength = 65; }, kResultInvalidFile},
        {"data length 0xFFFFFFFF", [](WaveLayout& s) { s.dataLength = 0xFFFFFFFF; }, kResultInvalidFile},
        {"RIFF length past the end", [](WaveLayout& s) { s.riffLength = 44 + 64 - 7; }, kResultInvalidFile},
        {"cut inside the format fields", [](WaveLayout& s) { s.cutTo = 30, s.riffLength = 0; }, kResultInvalidFile},
        {"cut inside the data chunk header", [](WaveLayout& s) { s.cutTo = 40, s.riffLength = 0; }, kResultInvalidFile},
        {"cut inside the samples", [](WaveLayout& s) { s.cutTo = 60, s.riffLength = 0; }, kResultInvalidFile},
        {"shorter than 20 bytes", [](WaveLayout& s) { s.cutTo = 19, s.riffLength = 0; }, kResultInvalidFile},
        {"no bytes at all", [](WaveLayout& s) { s.cutTo = 0; }, kResultInvalidFile},
    };
    for (const Case& c : cases) {
        WaveLayout layout;
        c.change(layout);
        std::vector<uint8_t> bytes = WaveFile(layout);
        gCOSMemBlock block(bytes.data(), int32_t(bytes.size()));
        gCMemFile stream(&block);
        gWaveFormat format;
        // The output starts at a value no case expects, so a success that did not set it would
        // fail the check.
        uint32_t dataLength = 12345;
        const char* reason = nullptr;
        EXPECT_EQ(gReadWaveHeader(&stream, &format, &dataLength, &reason), c.result) << c.name;
        if (c.result != kResultSuccess) {
            EXPECT_NE(reason, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(format.bits, c.bits) << c.name;
        EXPECT_EQ(format.channels, c.channels) << c.name;
        EXPECT_EQ(format.rate, 8000) << c.name;
        EXPECT_EQ(dataLength, c.dataLength) << c.name;
        // Size minus data length is the first sample offset, 108 - 64 = 44 for the default layout.
        EXPECT_EQ(stream.GetPosition(), int64_t(bytes.size()) - int64_t(c.dataLength)) << c.name << ": at the samples";
    }
}

TEST(WaveHeader, OtherBytesAreNotAWaveAtAll)
{
    std::vector<uint8_t> bytes = WaveFile(WaveLayout{});
    // The first byte of the "RIFF" tag is replaced, so the stream does not begin as a wave.
    bytes[0] = 'J';
    gCOSMemBlock block(bytes.data(), int32_t(bytes.size()));
    gCMemFile stream(&block);
    gWaveFormat format;
    uint32_t dataLength = 0;
    // A code other than kResultInvalidFile marks bytes that are not a wave at all, as opposed to a
    // damaged wave.
    EXPECT_EQ(gReadWaveHeader(&stream, &format, &dataLength), kResultNotWritten);
}

TEST(WaveHeader, ReadsFromTheStreamPositionWithinItsLength)
{
    // A wave behind other bytes, followed by more: lengths count from the "RIFF" tag, and a data
    // chunk may not reach past the stream's end even when the RIFF length allows it.
    std::vector<uint8_t> bytes(10, 0xAB);
    const std::vector<uint8_t> wave = WaveFile(WaveLayout{});
    bytes.insert(bytes.end(), wave.begin(), wave.end());
    gCOSMemBlock block(bytes.data(), int32_t(bytes.size()));
    gCMemFile stream(&block);
    // The reader must start at the wave, after 10 bytes of filler.
    ASSERT_EQ(stream.Seek(10), kResultSuccess);
    gWaveFormat format;
    uint32_t dataLength = 0;
    EXPECT_EQ(gReadWaveHeader(&stream, &format, &dataLength), kResultSuccess);
    EXPECT_EQ(dataLength, 64u);

    // The last sample byte is now outside the stream while the RIFF length still covers it, and
    // the read must fail.
    gCOSMemBlock cut(bytes.data(), int32_t(bytes.size()) - 1);
    gCMemFile shorter(&cut);
    ASSERT_EQ(shorter.Seek(10), kResultSuccess);
    EXPECT_EQ(gReadWaveHeader(&shorter, &format, &dataLength), kResultInvalidFile);
}

} // namespace
