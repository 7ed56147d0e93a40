// The TIFF wall: a picture decoded by the helper program equals the in-process decode, carries the
// read's budget across, and every way a helper can fail (a limit, a crash, the deadline, a cut-short
// answer, no helper at all) refuses the picture while the program goes on. The misbehaving helpers
// are a stand-in built from the helper's own code (tests/tools/IsolatedDecoderDouble.cpp).
#include <signal.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/IsolatedDecoder.h"
#include "framework/platform/IsolatedImageCodecs.h"

namespace {

using platform::CodecImage;
using platform::ImageCodecs;
using platform::IsolatedDecoder;
using platform::IsolatedDecodeLimits;
using platform::IsolatedDecodeReport;
using platform::IsolatedOutcome;
using platform::MemoryCodecStream;
using platform::PixelFormat;
using Bytes = std::vector<uint8_t>;

// A TIFF of w x h pixels written by the built-in encoder (LZW), colours and alpha varied.
Bytes Tiff(int w, int h, PixelFormat format = PixelFormat::kArgb32)
{
    const int bpp = platform::BytesPerPixel(format);
    Bytes px(size_t(w) * h * bpp);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / 13);
    platform::PixelView view;
    view.width = w;
    view.height = h;
    view.format = format;
    view.strideBytes = w * bpp;
    view.pixels = px.data();
    platform::EncodeOptions options;
    options.dpiX = 150;
    options.dpiY = 300;
    MemoryCodecStream file;
    const platform::ImageCodecInfo* tiff = platform::BuiltinImageCodecs::ByDescription("TIFF");
    EXPECT_EQ(ImageCodecs::Real().Encode(file, tiff->clsid, view, options), platform::kCodecOk);
    return file.bytes;
}

struct Result {
    int32_t rc = -1;
    CodecImage image;
    IsolatedDecodeReport report;
};

Result ThroughWall(const std::string& helper, const Bytes& file, PixelFormat want = PixelFormat::kArgb32,
                   const IsolatedDecodeLimits* limits = nullptr)
{
    Result r;
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    const IsolatedDecoder wall(helper);
    r.rc = limits ? wall.Decode(in, want, r.image, *limits, &r.report) : wall.Decode(in, want, r.image, &r.report);
    return r;
}

Result InProcess(const Bytes& file, PixelFormat want = PixelFormat::kArgb32)
{
    Result r;
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    r.rc = ImageCodecs::Real().Decode(in, want, r.image);
    return r;
}

// Runs the stand-in in a mode (its environment is the test's).
class Misbehaving {
public:
    explicit Misbehaving(const char* mode) { ::setenv("TINTORA_DOUBLE_MODE", mode, 1); }
    ~Misbehaving() { ::unsetenv("TINTORA_DOUBLE_MODE"); }
};

bool Sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

// Limits of a test: generous but for the one a case is about.
IsolatedDecodeLimits Generous()
{
    IsolatedDecodeLimits limits;
    limits.memoryBytes = int64_t(2) << 30;
    limits.cpuSeconds = 120;
    limits.deadlineMs = 120000;
    return limits;
}

TEST(IsolatedDecoder, SoundTiffThroughTheWallEqualsTheInProcessDecode)
{
    struct Case {
        const char* name;
        int w, h;
        PixelFormat written, want;
    };
    const Case cases[] = {
        {"colour with alpha", 97, 61, PixelFormat::kArgb32, PixelFormat::kArgb32},
        {"grey kept 16-bit", 33, 20, PixelFormat::kGrey16, PixelFormat::kGrey16},
        {"grey as colour", 40, 9, PixelFormat::kGrey8, PixelFormat::kArgb32},
        {"one pixel", 1, 1, PixelFormat::kArgb32, PixelFormat::kArgb32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Tiff(c.w, c.h, c.written);
        const Result local = InProcess(file, c.want);
        ASSERT_EQ(local.rc, platform::kCodecOk);
        const int64_t before = platform::CodecDecodeWork();
        const Result walled = ThroughWall(TINTORA_ISOLATED_DECODER, file, c.want);
        const int64_t charged = platform::CodecDecodeWork() - before;
        ASSERT_EQ(walled.rc, platform::kCodecOk);
        EXPECT_EQ(walled.report.outcome, IsolatedOutcome::kAnswered);
        EXPECT_EQ(walled.image.width, c.w);
        EXPECT_EQ(walled.image.height, c.h);
        EXPECT_EQ(walled.image.format, local.image.format);
        EXPECT_EQ(walled.image.dpiX, 150);
        EXPECT_EQ(walled.image.dpiY, 300);
        EXPECT_EQ(walled.image.pixels, local.image.pixels);
        // The helper's work is charged here, as much as the same decode charges in-process.
        const int64_t again = platform::CodecDecodeWork();
        ASSERT_EQ(InProcess(file, c.want).rc, platform::kCodecOk);
        EXPECT_EQ(charged, platform::CodecDecodeWork() - again);
        EXPECT_GT(charged, 0);
    }
}

TEST(IsolatedDecoder, RowsGoToTheCallersDestination)
{
    const Bytes file = Tiff(20, 10);
    Bytes rows;
    CodecImage out;
    out.destination = [&rows](int32_t w, int32_t h, PixelFormat format) {
        rows.assign(size_t(w) * h * platform::BytesPerPixel(format), 0);
        return rows.data();
    };
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    ASSERT_EQ(IsolatedDecoder(TINTORA_ISOLATED_DECODER).Decode(in, PixelFormat::kArgb32, out), platform::kCodecOk);
    EXPECT_EQ(out.external, rows.data());
    EXPECT_TRUE(out.pixels.empty());
    EXPECT_EQ(rows, InProcess(file).image.pixels);
}

TEST(IsolatedDecoder, TheReadsBudgetGoesWithTheDecode)
{
    const Bytes file = Tiff(64, 64);
    {
        // Too little for the picture: the helper stops, and the read's budget is spent here too.
        platform::DecodeBudget budget(100);
        const Result r = ThroughWall(TINTORA_ISOLATED_DECODER, file);
        EXPECT_EQ(r.rc, platform::kCodecBadData);
        EXPECT_EQ(r.report.outcome, IsolatedOutcome::kAnswered);
        EXPECT_TRUE(budget.Spent());
    }
    {
        // Enough: what is left shrinks by what the helper did.
        platform::DecodeBudget budget(int64_t(1) << 30);
        const Result r = ThroughWall(TINTORA_ISOLATED_DECODER, file);
        EXPECT_EQ(r.rc, platform::kCodecOk);
        EXPECT_FALSE(budget.Spent());
        EXPECT_LT(budget.Left(), int64_t(1) << 30);
    }
}

TEST(IsolatedDecoder, NoDecodeWhereTheHeaderCannotBeRead)
{
    Bytes cut = Tiff(30, 30);
    cut.resize(8); // the header alone: no directory
    const Result r = ThroughWall("/nonexistent/helper", cut);
    EXPECT_EQ(r.rc, platform::kCodecBadData);
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kNotDecoded);
}

// Each way a helper fails refuses the picture; the program carries on and says which way it was.
TEST(IsolatedDecoder, EveryLimitAndFailureRefusesThePicture)
{
    const Bytes file = Tiff(50, 40);
    struct Case {
        const char* mode;
        IsolatedDecodeLimits limits;
        IsolatedOutcome outcome;
        int signal;
    };
    IsolatedDecodeLimits cpu = Generous();
    cpu.cpuSeconds = 1;
    IsolatedDecodeLimits deadline = Generous();
    deadline.deadlineMs = 200;
    const Case cases[] = {
        // Its CPU limit ends a spinning helper (the deadline, far off, does not).
        {"spin", cpu, IsolatedOutcome::kStopped, SIGXCPU},
        {"crash", Generous(), IsolatedOutcome::kStopped, SIGILL},
        {"hang", deadline, IsolatedOutcome::kDeadline, SIGKILL},
        {"shrink", Generous(), IsolatedOutcome::kBadAnswer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Misbehaving mode(c.mode);
        const Result r = ThroughWall(TINTORA_ISOLATED_DECODER_DOUBLE, file, PixelFormat::kArgb32, &c.limits);
        EXPECT_EQ(r.rc, platform::kCodecBadData);
        EXPECT_EQ(r.report.outcome, c.outcome);
        EXPECT_EQ(r.report.signal, c.signal);
        EXPECT_TRUE(r.image.pixels.empty());
        EXPECT_EQ(r.image.width, 0);
    }
    // The stand-in answers soundly when it is not asked to misbehave.
    const Result sound = ThroughWall(TINTORA_ISOLATED_DECODER_DOUBLE, file, PixelFormat::kArgb32, &cpu);
    EXPECT_EQ(sound.rc, platform::kCodecOk);
    EXPECT_EQ(sound.image.pixels, InProcess(file).image.pixels);
}

// A helper that asks for 512 MiB under a limit of 128 MiB is refused; under a limit that allows it, it
// answers (so the limit, not the stand-in, is what refuses). In sanitizer builds the limit is the
// allocator's own, which ends the helper in its own way; there the half gigabyte that a roomy limit
// lets through would cost many seconds, and the optimised build shows it.
TEST(IsolatedDecoder, ItsMemoryLimitEndsAGreedyHelper)
{
    const Bytes file = Tiff(50, 40);
    const Misbehaving mode("allocate");
    IsolatedDecodeLimits tight = Generous();
    tight.memoryBytes = int64_t(128) << 20;
    const Result refused = ThroughWall(TINTORA_ISOLATED_DECODER_DOUBLE, file, PixelFormat::kArgb32, &tight);
    EXPECT_EQ(refused.rc, platform::kCodecBadData);
    if (Sanitized()) {
        EXPECT_TRUE(refused.report.outcome == IsolatedOutcome::kFailed ||
                    refused.report.outcome == IsolatedOutcome::kStopped);
    } else {
        EXPECT_EQ(refused.report.outcome, IsolatedOutcome::kFailed);
        EXPECT_EQ(refused.report.exitCode, 86);
    }
    if (Sanitized()) return;
    IsolatedDecodeLimits roomy = Generous();
    roomy.memoryBytes = int64_t(1) << 30;
    const Result answered = ThroughWall(TINTORA_ISOLATED_DECODER_DOUBLE, file, PixelFormat::kArgb32, &roomy);
    EXPECT_EQ(answered.rc, platform::kCodecOk);
}

TEST(IsolatedDecoder, AMissingHelperIsToldAndNothingIsDecoded)
{
    const Bytes file = Tiff(8, 8);
    const Result r = ThroughWall("/nonexistent/tintora-isolated-decoder", file);
    EXPECT_EQ(r.rc, platform::kCodecReadWriteFailed);
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kCannotStart);
    EXPECT_TRUE(r.image.pixels.empty());

    // The program's codecs say so each time, and never decode the TIFF in-process instead.
    int told = 0;
    platform::IsolatedImageCodecs codecs("/nonexistent/tintora-isolated-decoder", [&told] { ++told; });
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    CodecImage out;
    EXPECT_EQ(codecs.Decode(in, PixelFormat::kArgb32, out), platform::kCodecReadWriteFailed);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(out.pixels.empty());
}

TEST(IsolatedDecoder, TheProgramsCodecsWallInTiffAlone)
{
    // Through the real helper a TIFF decodes; other formats decode here as before, even with no helper.
    const Bytes file = Tiff(12, 7);
    platform::IsolatedImageCodecs walled(TINTORA_ISOLATED_DECODER, {});
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    CodecImage out;
    ASSERT_EQ(walled.Decode(in, PixelFormat::kArgb32, out), platform::kCodecOk);
    EXPECT_EQ(out.pixels, InProcess(file).image.pixels);

    platform::PixelView view;
    const Bytes px(4 * 5 * 3, 0x7F);
    view.width = 5;
    view.height = 3;
    view.strideBytes = 20;
    view.pixels = px.data();
    MemoryCodecStream png;
    ASSERT_EQ(ImageCodecs::Real().Encode(png, platform::BuiltinImageCodecs::ByDescription("PNG")->clsid, view, {}),
              platform::kCodecOk);
    int told = 0;
    platform::IsolatedImageCodecs noHelper("/nonexistent/helper", [&told] { ++told; });
    MemoryCodecStream pngIn(png.bytes.data(), int64_t(png.bytes.size()));
    EXPECT_EQ(noHelper.Decode(pngIn, PixelFormat::kArgb32, out), platform::kCodecOk);
    EXPECT_EQ(out.width, 5);
    EXPECT_EQ(told, 0);
}

TEST(IsolatedDecoder, LimitsGrowWithThePicture)
{
    const IsolatedDecodeLimits small = IsolatedDecoder::LimitsFor(1000, 100, 100);
    const IsolatedDecodeLimits large = IsolatedDecoder::LimitsFor(1000, 8192, 8192);
    // The address space holds the picture and the file beside the working memory.
    EXPECT_GE(large.memoryBytes - small.memoryBytes, int64_t(8192) * 8192 * 4 - 100 * 100 * 4);
    EXPECT_EQ(IsolatedDecoder::LimitsFor(5000, 100, 100).memoryBytes - small.memoryBytes, 4000);
    EXPECT_GT(large.cpuSeconds, small.cpuSeconds);
    EXPECT_GT(small.deadlineMs, small.cpuSeconds * 1000);
    // Sides past what the decoders take count as the largest picture, without overflow.
    const IsolatedDecodeLimits huge = IsolatedDecoder::LimitsFor(1000, INT32_MAX, INT32_MAX);
    EXPECT_GT(huge.memoryBytes, large.memoryBytes);
    EXPECT_LE(huge.memoryBytes, (int64_t(1) << 27) * 4 + (int64_t(1) << 30));
}

} // namespace
