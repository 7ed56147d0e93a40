// The isolated TIFF decoder: a picture decoded by the helper program equals the in-process decode,
// carries the read's budget across, reads a file where it lies, and every way a helper can fail (a
// limit, its sandbox, a crash, the deadline, a cut-short answer, no helper at all) refuses the picture
// while the program goes on. The misbehaving helpers are a stand-in built from the helper's own code
// (tests/tools/IsolatedDecoderDouble.cpp).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/IsolatedDecoder.h"
#include "framework/platform/IsolatedImageCodecs.h"
#include "framework/platform/SanitizerBuild.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/FileCodecStream.h"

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

Result InHelper(const std::string& helper, const Bytes& file, PixelFormat want = PixelFormat::kArgb32,
                   const IsolatedDecodeLimits* limits = nullptr)
{
    Result r;
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    const IsolatedDecoder isolated(helper);
    r.rc = limits ? isolated.Decode(in, want, r.image, *limits, &r.report) : isolated.Decode(in, want, r.image, &r.report);
    return r;
}

Result InProcess(const Bytes& file, PixelFormat want = PixelFormat::kArgb32)
{
    Result r;
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    r.rc = ImageCodecs::Real().Decode(in, want, r.image);
    return r;
}

bool Sanitized()
{
#ifdef TINTORA_ADDRESS_SANITIZER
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
    limits.stallMs = 120000;
    return limits;
}

// A folder of the test's own, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "tintora-isolated-XXXXXX").string();
        path = ::mkdtemp(name.data()) ? name : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string Write(const char* name, const Bytes& bytes) const
    {
        const std::string file = (path / name).string();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
};

// Orphans of the processes this test starts come to the test, which can then see how they ended.
class Subreaper {
public:
    Subreaper() { (void)::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { (void)::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The stand-in's note: its process id and that of the process it started; {0, 0} when none came
// within a minute.
std::pair<pid_t, pid_t> ReadNote(const std::string& path)
{
    for (int i = 0; i < 600; ++i) {
        std::ifstream in(path);
        long helper = 0, started = -1;
        if (in >> helper >> started) return {pid_t(helper), pid_t(started)};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {0, 0};
}

// The wait status of a child (or orphan come to this test) once it ends; a process still there after
// a minute is killed and -1 returned.
int AwaitEnd(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 600; ++i) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) return status;
        if (got < 0) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    (void)::kill(pid, SIGKILL);
    (void)::waitpid(pid, &status, 0);
    return -1;
}

// Sets an environment variable for the scope.
class Setting {
public:
    Setting(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~Setting() { ::unsetenv(name_); }

private:
    const char* name_;
};

// The stand-in in a mode: started through a link of the mode's name in a folder of the test's own
// (a helper gets no environment), where it leaves its note.
class Misbehaving {
public:
    explicit Misbehaving(const std::string& mode) : helper_((folder_.path / mode).string())
    {
        std::filesystem::create_symlink(TINTORA_ISOLATED_DECODER_DOUBLE, helper_);
    }
    const std::string& Helper() const { return helper_; }
    std::string Note() const { return (folder_.path / "note").string(); }

private:
    TempFolder folder_;
    std::string helper_;
};

TEST(IsolatedDecoder, SoundTiffInTheHelperEqualsTheInProcessDecode)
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
        const Result isolated = InHelper(TINTORA_ISOLATED_DECODER, file, c.want);
        const int64_t charged = platform::CodecDecodeWork() - before;
        ASSERT_EQ(isolated.rc, platform::kCodecOk);
        EXPECT_EQ(isolated.report.outcome, IsolatedOutcome::kAnswered);
        EXPECT_EQ(isolated.image.width, c.w);
        EXPECT_EQ(isolated.image.height, c.h);
        EXPECT_EQ(isolated.image.format, local.image.format);
        EXPECT_EQ(isolated.image.dpiX, 150);
        EXPECT_EQ(isolated.image.dpiY, 300);
        EXPECT_EQ(isolated.image.pixels, local.image.pixels);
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
        const Result r = InHelper(TINTORA_ISOLATED_DECODER, file);
        EXPECT_EQ(r.rc, platform::kCodecBadData);
        EXPECT_EQ(r.report.outcome, IsolatedOutcome::kAnswered);
        EXPECT_TRUE(budget.Spent());
    }
    {
        // Enough: what is left shrinks by what the helper did.
        platform::DecodeBudget budget(int64_t(1) << 30);
        const Result r = InHelper(TINTORA_ISOLATED_DECODER, file);
        EXPECT_EQ(r.rc, platform::kCodecOk);
        EXPECT_FALSE(budget.Spent());
        EXPECT_LT(budget.Left(), int64_t(1) << 30);
    }
}

// While the helper works, a progress shown hears the work it has done so far; what it hears is only
// shown, and the budgets are charged once, with the finished answer's work.
TEST(IsolatedDecoder, AProgressHearsTheHelperWhileItWorks)
{
    const Bytes file = Tiff(64, 64);
    const Misbehaving mode("progress");
    std::vector<int64_t> heard;
    platform::DecodeBudget budget(int64_t(1) << 30);
    Result r;
    {
        const platform::DecodeWatch watch([&heard](int64_t taken) { heard.push_back(taken); });
        r = InHelper(mode.Helper(), file);
    }
    ASSERT_EQ(r.rc, platform::kCodecOk);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), 4321);
    const int64_t charged = (int64_t(1) << 30) - budget.Left();
    EXPECT_EQ(heard.back(), charged);
}

// While the thread waits for a helper, what keeps the program's windows answering runs every few tens of
// milliseconds: asked once when the wait begins, and let go when it ends.
TEST(IsolatedDecoder, TheWindowsAreKeptAnsweringWhileAHelperWorks)
{
    const Bytes file = Tiff(64, 64);
    const Misbehaving mode("progress"); // waits 1.5 s before it decodes
    int asked = 0, steps = 0;
    std::weak_ptr<int> held;
    const IsolatedDecoder::WaitKeeper before = IsolatedDecoder::KeepWindowsWhileWaiting([&]() -> std::function<void()> {
        ++asked;
        auto token = std::make_shared<int>(0);
        held = token;
        return [&steps, token] { ++steps; };
    });
    const Result r = InHelper(mode.Helper(), file);
    (void)IsolatedDecoder::KeepWindowsWhileWaiting(before);
    EXPECT_EQ(r.rc, platform::kCodecOk);
    EXPECT_EQ(asked, 1);
    EXPECT_GE(steps, 2);
    EXPECT_TRUE(held.expired()) << "the wait kept what it was given";
}

TEST(IsolatedDecoder, NoDecodeWhereTheHeaderCannotBeRead)
{
    Bytes cut = Tiff(30, 30);
    cut.resize(8); // the header alone: no directory
    const Result r = InHelper("/nonexistent/helper", cut);
    EXPECT_EQ(r.rc, platform::kCodecBadData);
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kNotDecoded);
}

// Each way a helper fails refuses the picture; the program carries on and says which way it was, and
// why in its result: a helper ended for taking too long, or a picture that is damaged or unsupported.
TEST(IsolatedDecoder, EveryLimitAndFailureRefusesThePicture)
{
    const Bytes file = Tiff(50, 40);
    struct Case {
        const char* mode;
        IsolatedDecodeLimits limits;
        IsolatedOutcome outcome;
        int signal;
        int32_t rc = platform::kCodecBadData;
    };
    IsolatedDecodeLimits cpu = Generous();
    cpu.cpuSeconds = 1;
    IsolatedDecodeLimits deadline = Generous();
    deadline.deadlineMs = 200;
    const Case cases[] = {
        // Its CPU limit ends a spinning helper (the deadline, far off, does not).
        {"spin", cpu, IsolatedOutcome::kStopped, SIGXCPU, platform::kCodecTookTooLong},
        {"crash", Generous(), IsolatedOutcome::kStopped, SIGILL},
        {"hang", deadline, IsolatedOutcome::kDeadline, SIGKILL, platform::kCodecTookTooLong},
        {"shrink", Generous(), IsolatedOutcome::kBadAnswer, 0},
        // Its file-size limit ends a helper that makes an answer larger than any picture's.
        {"grow", Generous(), IsolatedOutcome::kStopped, SIGXFSZ},
        // Its sandbox ends a helper that opens a file, starts a process, asks for memory that
        // executes, signals another process or learns of a file by its path.
        {"open", Generous(), IsolatedOutcome::kStopped, SIGSYS},
        {"start", Generous(), IsolatedOutcome::kStopped, SIGSYS},
        {"exec", Generous(), IsolatedOutcome::kStopped, SIGSYS},
        {"map-exec", Generous(), IsolatedOutcome::kStopped, SIGSYS},
        {"protect-exec", Generous(), IsolatedOutcome::kStopped, SIGSYS},
        {"signal-other", Generous(), IsolatedOutcome::kStopped, SIGSYS},
        {"stat-path", Generous(), IsolatedOutcome::kStopped, SIGSYS},
    };
    std::error_code ignored;
    std::filesystem::remove("/tmp/tintora-double-was-here", ignored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Misbehaving mode(c.mode);
        const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &c.limits);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.report.outcome, c.outcome);
        EXPECT_EQ(r.report.signal, c.signal);
        EXPECT_TRUE(r.image.pixels.empty());
        EXPECT_EQ(r.image.width, 0);
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/tintora-double-was-here"));
    // The stand-in answers soundly when it is not asked to misbehave.
    const Result sound = InHelper(TINTORA_ISOLATED_DECODER_DOUBLE, file, PixelFormat::kArgb32, &cpu);
    EXPECT_EQ(sound.rc, platform::kCodecOk);
    EXPECT_EQ(sound.image.pixels, InProcess(file).image.pixels);
}

// A helper that asks for 512 MiB under a limit of 128 MiB is refused, as a picture that needs more
// memory than a picture may take; under a limit that allows it, it answers (so the limit, not the
// stand-in, is what refuses). In sanitizer builds the limit is the allocator's own, which may end the
// helper in its own way; there the half gigabyte that a roomy limit lets through would cost many
// seconds, and the optimised build shows it.
TEST(IsolatedDecoder, ItsMemoryLimitEndsAGreedyHelper)
{
    const Bytes file = Tiff(50, 40);
    const Misbehaving mode("allocate");
    IsolatedDecodeLimits tight = Generous();
    tight.memoryBytes = int64_t(128) << 20;
    const Result refused = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &tight);
    if (Sanitized()) {
        EXPECT_TRUE(refused.rc == platform::kCodecNoMemory || refused.rc == platform::kCodecBadData);
        EXPECT_TRUE(refused.report.outcome == IsolatedOutcome::kFailed ||
                    refused.report.outcome == IsolatedOutcome::kStopped);
    } else {
        EXPECT_EQ(refused.rc, platform::kCodecNoMemory);
        EXPECT_EQ(refused.report.outcome, IsolatedOutcome::kFailed);
    }
    if (Sanitized()) return;
    IsolatedDecodeLimits roomy = Generous();
    roomy.memoryBytes = int64_t(1) << 30;
    const Result answered = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &roomy);
    EXPECT_EQ(answered.rc, platform::kCodecOk);
    // The real helper, whose picture's rows alone pass its limit, says the same.
    IsolatedDecodeLimits small = Generous();
    small.memoryBytes = int64_t(48) << 20;
    const Result large = InHelper(TINTORA_ISOLATED_DECODER, Tiff(4096, 4096), PixelFormat::kArgb32, &small);
    EXPECT_EQ(large.rc, platform::kCodecNoMemory) << "outcome " << int(large.report.outcome);
}

TEST(IsolatedDecoder, AMissingHelperIsToldAndNothingIsDecoded)
{
    const Bytes file = Tiff(8, 8);
    const Result r = InHelper("/nonexistent/tintora-isolated-decoder", file);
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

TEST(IsolatedDecoder, TheProgramsCodecsIsolateTiffAlone)
{
    // Through the real helper a TIFF decodes; other formats decode here as before, even with no helper.
    const Bytes file = Tiff(12, 7);
    platform::IsolatedImageCodecs isolated(TINTORA_ISOLATED_DECODER, {});
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    CodecImage out;
    ASSERT_EQ(isolated.Decode(in, PixelFormat::kArgb32, out), platform::kCodecOk);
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
    const int slowdown = Sanitized() ? 4 : 1;
    const IsolatedDecodeLimits small = IsolatedDecoder::LimitsFor(100, 100);
    const IsolatedDecodeLimits large = IsolatedDecoder::LimitsFor(8192, 8192);
    // The address space holds the picture beside the working memory (the file is read, not mapped).
    EXPECT_GE(large.memoryBytes - small.memoryBytes, int64_t(8192) * 8192 * 4 - 100 * 100 * 4);
    EXPECT_GT(large.cpuSeconds, small.cpuSeconds);
    EXPECT_GT(large.deadlineMs, small.deadlineMs);
    // The largest sound kinds (64 megapixels of LZW, with the predictor, or of JPEG tiles) take up to
    // 5 s of CPU on a slow machine (TheLargestSoundKindsOpenUnderTheirLimits prints what they take
    // here): the limit allows three times that at least. The outer bound on the wait is wider
    // still: such a picture read at 8 MB/s from a share takes some 40 s on the clock.
    EXPECT_GE(large.cpuSeconds, 3 * 5 * slowdown);
    EXPECT_GE(large.deadlineMs, 60000 * slowdown);
    EXPECT_GE(large.deadlineMs, large.cpuSeconds * 1000);
    EXPECT_GE(small.deadlineMs, small.cpuSeconds * 1000);
    // A directory's data (an editor's layers) are read before a pixel: the wait allows for them on a
    // slow share too.
    const IsolatedDecodeLimits layered = IsolatedDecoder::LimitsFor(100, 100, int64_t(250) << 20);
    EXPECT_GE(layered.deadlineMs - small.deadlineMs, 60000 * slowdown);
    EXPECT_EQ(layered.memoryBytes, small.memoryBytes);
    // Sides past what the decoders take count as the largest picture, without overflow.
    const IsolatedDecodeLimits huge = IsolatedDecoder::LimitsFor(INT32_MAX, INT32_MAX, int64_t(1) << 40);
    EXPECT_GT(huge.memoryBytes, large.memoryBytes);
    EXPECT_LE(huge.memoryBytes, (int64_t(1) << 27) * 4 + (int64_t(1) << 30));
    EXPECT_GT(huge.deadlineMs, large.deadlineMs);
    // Whatever the picture's sides and directory, a helper that stalls ends within 5 s of its last
    // progress (the time the sanitizer build's helper may take is four times that).
    for (const IsolatedDecodeLimits& limits : {small, large, layered, huge}) {
        EXPECT_GT(limits.stallMs, 0);
        EXPECT_LE(limits.stallMs, 4000 * slowdown);
    }
}

// A hung helper is killed at its outer bound, not some multiple of it later: the decode is over
// within a bound far above it (for a loaded machine) and far below a bound kept a hundred times late.
TEST(IsolatedDecoder, AHungHelperIsKilledAtItsDeadline)
{
    const Bytes file = Tiff(20, 20);
    const Misbehaving mode("hang");
    IsolatedDecodeLimits limits = Generous();
    limits.deadlineMs = 300;
    const auto start = std::chrono::steady_clock::now();
    const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kDeadline);
    EXPECT_EQ(r.rc, platform::kCodecTookTooLong);
    EXPECT_LT(took, std::chrono::seconds(15));
}

// A helper that stops (as on a hung network folder) is ended for making no progress, under the limits
// the program gives whatever the picture: a small one, or a 64-megapixel one with a directory of 271
// MiB. It is not held until an outer bound made for a helper that works.
TEST(IsolatedDecoder, AStoppedHelperIsEndedForItsStallWhateverItsPicture)
{
    const Bytes file = Tiff(64, 64);
    const Misbehaving mode("stop");
    for (const IsolatedDecodeLimits& limits :
         {IsolatedDecoder::LimitsFor(64, 64), IsolatedDecoder::LimitsFor(8192, 8192, int64_t(271) << 20)}) {
        SCOPED_TRACE(limits.deadlineMs);
        const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
        EXPECT_EQ(r.report.outcome, IsolatedOutcome::kStalled);
        EXPECT_EQ(r.rc, platform::kCodecTookTooLong);
        EXPECT_TRUE(r.image.pixels.empty());
    }
}

// A helper that reads its picture slowly but steadily (a slow share) is not ended, though it takes
// longer than a helper may go without progress, and answers.
TEST(IsolatedDecoder, ASlowSteadyHelperIsNotEnded)
{
    const Bytes file = Tiff(40, 30);
    const Misbehaving mode("slow"); // reads a little every 200 ms for 5 s
    IsolatedDecodeLimits limits = Generous();
    limits.stallMs = 2000;
    const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
    ASSERT_EQ(r.rc, platform::kCodecOk) << "outcome " << int(r.report.outcome);
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kAnswered);
    EXPECT_EQ(r.image.pixels, InProcess(file).image.pixels);
}

// A helper that works a while and then stops is ended for its stall soon after its last progress, not
// at the outer bound two minutes away: the decode is over within a bound far below it.
TEST(IsolatedDecoder, AHelperThatStopsIsEndedSoonAfterItsLastProgress)
{
    const Bytes file = Tiff(40, 30);
    const Misbehaving mode("work-then-stop");
    IsolatedDecodeLimits limits = Generous();
    limits.stallMs = 2000;
    const auto start = std::chrono::steady_clock::now();
    const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kStalled);
    EXPECT_EQ(r.rc, platform::kCodecTookTooLong);
    // It worked for 2 s; the stall ends it two seconds later (wide margin for a loaded machine).
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::seconds(30));
}

// A helper that cannot be reaped at once when it is killed (stuck in a read that no kill interrupts,
// as on a share whose server took the read and never answers; here a tracer of the test's own holds
// its end) does not hold the decode: the picture is refused as taking too long while the helper is
// still unreaped, and a later decode reaps it once it can be.
TEST(IsolatedDecoder, AHelperThatCannotBeReapedAtOnceIsReapedLater)
{
    const Bytes file = Tiff(20, 20);
    const Misbehaving mode("traced");
    IsolatedDecodeLimits limits = Generous();
    limits.stallMs = 500;
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    Result r;
    std::thread decoding([&] {
        Result got = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
        const std::lock_guard lock(mutex);
        r = std::move(got);
        done = true;
        doneChanged.notify_all();
    });
    const pid_t helper = ReadNote(mode.Note()).first;
    ASSERT_GT(helper, 0);
    // The tracer: holds the helper from its start, says so, and lets it go (by ending, without
    // waiting for it) when told.
    int ready[2] = {-1, -1}, release[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    const pid_t tracer = ::fork();
    if (tracer == 0) {
        const char held = ::ptrace(PTRACE_SEIZE, helper, nullptr, nullptr) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        char go = 0;
        (void)!::read(release[0], &go, 1);
        ::_exit(0);
    }
    ASSERT_GT(tracer, 0);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    const auto letGo = [&] {
        (void)!::write(release[1], "x", 1);
        (void)AwaitEnd(tracer);
    };
    if (held != 'y') {
        letGo();
        (void)::kill(helper, SIGKILL);
        decoding.join();
        GTEST_SKIP() << "this system lets no process trace another";
    }
    bool returned = false;
    {
        std::unique_lock lock(mutex);
        returned = doneChanged.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
    }
    // The helper is still held (nobody reaped it) whether the decode came back or not.
    EXPECT_TRUE(returned) << "the decode waited for a helper that could not be reaped";
    EXPECT_EQ(::waitpid(helper, nullptr, WNOHANG), 0);
    letGo();
    decoding.join();
    EXPECT_EQ(r.rc, platform::kCodecTookTooLong);
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kStalled);
    EXPECT_TRUE(r.report.reapLater);
    // Once the tracer let it go, the next decode (or anyone asking) reaps it: it is no child any more.
    bool reaped = false;
    for (int i = 0; i < 600 && !reaped; ++i) {
        reaped = IsolatedDecoder::ReapLeftHelpers() == 0;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(reaped);
    errno = 0;
    EXPECT_EQ(::waitpid(helper, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A helper whose program dies (killed, so that nothing of the program's own ends it) dies with it.
TEST(IsolatedDecoder, AHelperEndsWithTheProgramThatStartedIt)
{
    const Bytes file = Tiff(20, 20);
    const Subreaper subreaper;
    const Misbehaving mode("hang");
    const std::string note = mode.Note();
    const pid_t program = ::fork();
    if (program == 0) {
        const IsolatedDecodeLimits limits = Generous(); // its deadline is two minutes away
        (void)InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    const pid_t helper = ReadNote(note).first;
    (void)::kill(program, SIGKILL);
    (void)AwaitEnd(program);
    ASSERT_GT(helper, 0);
    const int status = AwaitEnd(helper);
    EXPECT_TRUE(status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// A process the helper starts (before its sandbox, the only place it could) and that stays in its
// group ends with the decode, though the helper answered soundly.
TEST(IsolatedDecoder, WhatAHelperStartsEndsWithTheDecode)
{
    const Bytes file = Tiff(20, 20);
    const Subreaper subreaper;
    const Misbehaving mode("grandchild");
    const std::string note = mode.Note();
    const IsolatedDecodeLimits limits = Generous();
    const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
    EXPECT_EQ(r.rc, platform::kCodecOk);
    const pid_t started = ReadNote(note).second;
    ASSERT_GT(started, 0);
    const int status = AwaitEnd(started);
    EXPECT_TRUE(status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// Once the program has the answer, nobody can cut it short any more: a process that left the
// helper's group (which the real helper's sandbox forbids starting) still holds the answer, and its
// try to shrink it is refused.
TEST(IsolatedDecoder, TheAnswerIsSealedOnceTheHelperIsGone)
{
    const Bytes file = Tiff(20, 20);
    const Subreaper subreaper;
    const Misbehaving mode("escape");
    const std::string note = mode.Note();
    const IsolatedDecodeLimits limits = Generous();
    const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
    EXPECT_EQ(r.rc, platform::kCodecOk);
    const pid_t escaped = ReadNote(note).second;
    ASSERT_GT(escaped, 0);
    (void)::kill(escaped, SIGUSR1);
    const int status = AwaitEnd(escaped);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the answer could be shrunk: " << status;
}

// A crashing helper leaves no core file, even where the program may leave one. (Sanitizer builds
// turn core files off themselves.)
TEST(IsolatedDecoder, ACrashedHelperLeavesNoCoreFile)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &before), 0);
    if (before.rlim_max == 0) GTEST_SKIP() << "this system allows no core file anyway";
    const rlimit allowed{before.rlim_max, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &allowed), 0);
    const TempFolder folder; // where a core file would land
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    const Bytes file = Tiff(20, 20);
    const Misbehaving mode("crash");
    const IsolatedDecodeLimits limits = Generous();
    const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
    std::filesystem::current_path(here);
    (void)::setrlimit(RLIMIT_CORE, &before);
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kStopped);
    EXPECT_EQ(r.report.signal, SIGILL);
    EXPECT_FALSE(r.report.coreDumped);
}

// Starts a helper by hand, as a program other than ours might, with the picture in the file given and
// an answer in a file of the folder, naming parent as the program that started it: its exit code (-1
// when it did not exit), and the answer's length in answered.
int StartByHand(const std::string& helper, const TempFolder& folder, const std::string& picture, pid_t parent,
                int64_t* answered)
{
    const std::string answerPath = (folder.path / "answer").string();
    const int input = ::open(picture.c_str(), O_RDONLY | O_CLOEXEC);
    const int answer = ::open(answerPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 3);
    posix_spawn_file_actions_adddup2(&actions, answer, 4);
    const std::vector<std::string> args = {helper, "0", "100000000", "2147483648", "60", std::to_string(parent), "0"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    // A sanitizer's leak scan at the end would need calls the sandbox refuses (the program's road
    // turns it off too).
    char noLeakScan[] = "ASAN_OPTIONS=detect_leaks=0";
    char* env[] = {noLeakScan, nullptr};
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env) == 0) status = AwaitEnd(pid);
    posix_spawn_file_actions_destroy(&actions);
    *answered = int64_t(::lseek(answer, 0, SEEK_END));
    ::close(input);
    ::close(answer);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A helper whose program ended before it could arrange to die with it (its parent is then another
// process than the one named) ends at once, without a decode; named by its own parent, it answers.
TEST(IsolatedDecoder, AHelperOutlivingItsProgramEndsAtOnce)
{
    const TempFolder folder;
    const std::string picture = folder.Write("in.tif", Tiff(8, 8));
    int64_t answered = 0;
    EXPECT_NE(StartByHand(TINTORA_ISOLATED_DECODER, folder, picture, ::getppid(), &answered), 0);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(StartByHand(TINTORA_ISOLATED_DECODER, folder, picture, ::getpid(), &answered), 0);
    EXPECT_GT(answered, IsolatedDecoder::kAnswerHeaderBytes);
}

// A helper holds its five descriptors and no other, even one the program left open to children.
TEST(IsolatedDecoder, AHelperHoldsItsFiveDescriptorsAlone)
{
    int inherited[2] = {-1, -1};
    ASSERT_EQ(::pipe(inherited), 0); // without close-on-exec
    const Bytes file = Tiff(20, 20);
    const Misbehaving mode("descriptors");
    const IsolatedDecodeLimits limits = Generous();
    const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
    ::close(inherited[0]);
    ::close(inherited[1]);
    EXPECT_EQ(r.rc, platform::kCodecOk) << "exit code " << r.report.exitCode;
}

// Whoever starts the helper, it holds no descriptor past its five: those it inherits (here from a
// start by hand that closes nothing) it closes first thing.
TEST(IsolatedDecoder, AHelperClosesWhatItInherits)
{
    const TempFolder folder;
    const std::string picture = folder.Write("in.tif", Tiff(8, 8));
    const int low = ::open("/dev/null", O_RDONLY); // without close-on-exec
    ASSERT_GE(low, 0);
    const int high = ::fcntl(low, F_DUPFD, 700);
    ASSERT_GE(high, 700);
    const Misbehaving mode("descriptors");
    int64_t answered = 0;
    const int exitCode = StartByHand(mode.Helper(), folder, picture, ::getpid(), &answered);
    ::close(low);
    ::close(high);
    EXPECT_EQ(exitCode, 0);
    EXPECT_GT(answered, IsolatedDecoder::kAnswerHeaderBytes);
}

// The picture and the answer reach the helper as its descriptors 3 and 4 whatever numbers they have
// in the program: here, in a program without standard input, the picture's copy comes out as 0 and
// the answer as 3, where putting the one in place would overwrite the other.
TEST(IsolatedDecoder, ThePictureAndTheAnswerComeInPlaceWhateverTheirNumbers)
{
    const Bytes file = Tiff(20, 20);
    const Bytes expected = InProcess(file).image.pixels;
    const pid_t program = ::fork();
    if (program == 0) {
        (void)::syscall(SYS_close_range, 3u, ~0u, 0u);
        ::close(0);
        const Result r = InHelper(TINTORA_ISOLATED_DECODER, file);
        ::_exit(r.rc != platform::kCodecOk ? 10 + int(r.report.outcome) : r.image.pixels == expected ? 0 : 1);
    }
    ASSERT_GT(program, 0);
    const int status = AwaitEnd(program);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A helper reaped elsewhere (children's ends ignored, so the system reaps them) ended in a way
// nobody can tell: the picture is refused, never taken for a helper that exited 0.
TEST(IsolatedDecoder, AHelperWhoseEndIsUnknownIsNoSuccess)
{
    struct sigaction ignore{}, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
    const Result r = InHelper(TINTORA_ISOLATED_DECODER, Tiff(16, 16));
    (void)::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(r.rc, platform::kCodecBadData);
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kLost);
    EXPECT_TRUE(r.image.pixels.empty());
}

// The helper may spend no more than the tightest of the budgets open here, wherever that one is in
// the chain: it stops where the outer budget runs out instead of decoding the picture whole.
TEST(IsolatedDecoder, TheHelperGetsTheLeastLeftOfEveryOpenBudget)
{
    const Bytes file = Tiff(64, 64);
    const int64_t before = platform::CodecDecodeWork();
    ASSERT_EQ(InProcess(file).rc, platform::kCodecOk);
    const int64_t whole = platform::CodecDecodeWork() - before;
    const platform::DecodeBudget outer(100);
    const platform::DecodeBudget inner(int64_t(1) << 30);
    const int64_t asked = platform::DecodeWorkAsked();
    const Result r = InHelper(TINTORA_ISOLATED_DECODER, file);
    EXPECT_EQ(r.rc, platform::kCodecBadData);
    EXPECT_TRUE(outer.Spent());
    EXPECT_LT(platform::DecodeWorkAsked() - asked, whole / 2);
}

// The helper is started by its full path only: a bare name is not looked for in the current folder,
// even where the helper stands there.
TEST(IsolatedDecoder, AHelperIsNeverLookedForInTheCurrentFolder)
{
    const std::filesystem::path helper(TINTORA_ISOLATED_DECODER);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(helper.parent_path());
    const Result bare = InHelper(helper.filename().string(), Tiff(8, 8));
    const Result dotted = InHelper("./" + helper.filename().string(), Tiff(8, 8));
    std::filesystem::current_path(here);
    EXPECT_EQ(bare.report.outcome, IsolatedOutcome::kCannotStart);
    EXPECT_EQ(dotted.report.outcome, IsolatedOutcome::kCannotStart);
    EXPECT_EQ(bare.rc, platform::kCodecReadWriteFailed);
    EXPECT_EQ(IsolatedDecoder::HelperBesideProgram(),
              (std::filesystem::read_symlink("/proc/self/exe").parent_path() / IsolatedDecoder::kHelperName).string());
}

// A small picture in a large file costs what the picture costs: the helper reads the file where it
// lies (here a gigabyte with nothing in it between the directory and the pixels, the picture 1000
// bytes into the file), and only the header is read through the program's stream.
TEST(IsolatedDecoder, APictureInAFileIsReadWhereItLies)
{
    constexpr uint32_t kFar = uint32_t(1) << 30;
    const Bytes picture = testsupport::TiffOf({{256, 3, 1, 64}, {257, 3, 1, 64}, {258, 3, 1, 8}, {259, 3, 1, 1},
                                               {262, 3, 1, 1}, {273, 4, 1, kFar}, {277, 3, 1, 1}, {278, 3, 1, 64},
                                               {279, 4, 1, 4096}},
                                              {});
    Bytes strip(4096);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = uint8_t(i * 5 + i / 64);
    const TempFolder folder;
    Bytes head(1000, 0x55);
    head.insert(head.end(), picture.begin(), picture.end());
    const std::string path = folder.Write("far.tif", head);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(1000) + kFar);
        out.write(reinterpret_cast<const char*>(strip.data()), std::streamsize(strip.size()));
    }
    testsupport::FileCodecStream local(path, 1000);
    CodecImage expected;
    ASSERT_EQ(ImageCodecs::Real().Decode(local, PixelFormat::kArgb32, expected), platform::kCodecOk);

    testsupport::FileCodecStream in(path, 1000);
    CodecImage out;
    IsolatedDecodeReport report;
    ASSERT_EQ(IsolatedDecoder(TINTORA_ISOLATED_DECODER).Decode(in, PixelFormat::kArgb32, out, &report), platform::kCodecOk);
    EXPECT_EQ(out.width, 64);
    EXPECT_EQ(out.pixels, expected.pixels);
    EXPECT_LT(in.read, 64 << 10);
}

// An editor keeps a painting's layers in a private tag of the directory, larger than any fixed bound
// would take: a 64 x 64 picture with 17 MB of them opens through the helper under its own limits.
TEST(IsolatedDecoder, ALayeredTiffWithALargePrivateTagOpens)
{
    constexpr uint32_t kLayers = 17u << 20;
    Bytes data(kLayers, 0x40);
    for (size_t i = 0; i < 4096; ++i) data[i] = uint8_t(i * 3);
    const Bytes file = testsupport::TiffOf({{256, 3, 1, 64}, {257, 3, 1, 64}, {258, 3, 1, 8}, {259, 3, 1, 1},
                                            {262, 3, 1, 1}, {273, 4, 1, testsupport::kTiffData}, {277, 3, 1, 1},
                                            {278, 3, 1, 64}, {279, 4, 1, 4096}, {37724, 7, kLayers, testsupport::kTiffData}},
                                           data);
    const Result r = InHelper(TINTORA_ISOLATED_DECODER, file);
    ASSERT_EQ(r.rc, platform::kCodecOk);
    EXPECT_EQ(r.image.width, 64);
    EXPECT_EQ(r.image.pixels, InProcess(file).image.pixels);
}

// How a test has libtiff write a picture: contiguous samples, in strips of `band` rows or in tiles of
// band x band.
struct WrittenKind {
    uint16_t compression = COMPRESSION_LZW;
    uint16_t predictor = PREDICTOR_NONE;
    bool tiled = false;
    uint32_t band = 64;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t spp = 3;
    uint16_t bits = 8;
};

// Writes a w x h picture of the kind at path, each sample of it sample(x, y, c) (its low byte, or both
// bytes of a 16-bit one): false when libtiff refused. A JPEG takes RGB and codes it in the
// photometric given (YCbCr with no sampling entry written), at quality 90.
template <class Sample>
bool WriteWithLibtiff(const std::string& path, uint32_t w, uint32_t h, const WrittenKind& k, const Sample& sample)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, k.spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, k.bits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, k.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, k.compression);
    if (k.predictor != PREDICTOR_NONE) TIFFSetField(t, TIFFTAG_PREDICTOR, k.predictor);
    if (k.spp == 4 && k.photometric == PHOTOMETRIC_RGB) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (k.compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (k.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, k.band);
        TIFFSetField(t, TIFFTAG_TILELENGTH, k.band);
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, k.band);
    }
    const uint32_t bw = k.tiled ? k.band : w;
    const size_t sampleBytes = k.bits / 8;
    Bytes block(size_t(bw) * k.band * k.spp * sampleBytes);
    bool written = true;
    for (uint32_t y0 = 0; y0 < h && written; y0 += k.band)
        for (uint32_t x0 = 0; x0 < w && written; x0 += bw) {
            // A strip holds the rows left; a tile is whole, what lies past the picture as it comes.
            const uint32_t rows = k.tiled ? k.band : std::min(k.band, h - y0);
            for (uint32_t y = 0; y < rows; ++y)
                for (uint32_t x = 0; x < bw; ++x)
                    for (uint32_t c = 0; c < k.spp; ++c) {
                        const uint16_t v = sample(x0 + x, y0 + y, c);
                        uint8_t* at = block.data() + ((size_t(y) * bw + x) * k.spp + c) * sampleBytes;
                        std::memcpy(at, &v, sampleBytes);
                    }
            const tmsize_t bytes = tmsize_t(size_t(bw) * rows * k.spp * sampleBytes);
            written = (k.tiled ? TIFFWriteEncodedTile(t, TIFFComputeTile(t, x0, y0, 0, 0), block.data(), bytes)
                               : TIFFWriteEncodedStrip(t, TIFFComputeStrip(t, y0, 0), block.data(), bytes)) > 0;
        }
    TIFFClose(t);
    return written;
}

// The largest sound pictures of the kinds painters bring (64 megapixels: LZW strips, LZW with the
// horizontal predictor, JPEG tiles) open through the helper under the limits made for them, read from
// a file as the program reads them. The CPU time each took is printed beside its limit.
TEST(IsolatedDecoder, TheLargestSoundKindsOpenUnderTheirLimits)
{
    constexpr uint32_t kSide = 8192;
    const auto sample = [](uint32_t x, uint32_t y, int c) {
        const uint32_t noise = (x * 2654435761u ^ y * 40503u) >> 29;
        return uint8_t(((c == 0 ? x : c == 1 ? y : (x + y) / 2) * 255 / kSide + noise) & 0xFF);
    };
    struct Kind {
        const char* name;
        WrittenKind written;
    };
    const Kind kinds[] = {
        {"LZW strips", {COMPRESSION_LZW, PREDICTOR_NONE, false, 64}},
        {"LZW strips with the predictor", {COMPRESSION_LZW, PREDICTOR_HORIZONTAL, false, 64}},
        {"JPEG tiles", {COMPRESSION_JPEG, PREDICTOR_NONE, true, 256}},
    };
    const TempFolder folder;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = (folder.path / "large.tif").string();
        ASSERT_TRUE(WriteWithLibtiff(path, kSide, kSide, k.written,
                                     [&](uint32_t x, uint32_t y, uint32_t c) { return sample(x, y, int(c)); }));
        testsupport::FileCodecStream in(path, 0);
        CodecImage out;
        IsolatedDecodeReport report;
        std::vector<int64_t> heard;
        int32_t rc = platform::kCodecBadData;
        {
            const platform::DecodeWatch watch([&heard](int64_t taken) { heard.push_back(taken); });
            rc = IsolatedDecoder(TINTORA_ISOLATED_DECODER).Decode(in, PixelFormat::kArgb32, out, &report);
        }
        ASSERT_EQ(rc, platform::kCodecOk) << "outcome " << int(report.outcome) << " signal " << report.signal;
        // A progress shown moved while the helper decoded, not only when it answered.
        ASSERT_GE(heard.size(), 2u);
        EXPECT_LT(heard.front(), heard.back());
        ASSERT_EQ(out.width, int32_t(kSide));
        ASSERT_EQ(out.height, int32_t(kSide));
        if (k.written.compression == COMPRESSION_LZW)
            for (uint32_t y : {0u, 4097u, kSide - 1})
                for (uint32_t x : {0u, 3001u, kSide - 1}) {
                    const uint8_t* p = out.pixels.data() + (size_t(y) * kSide + x) * 4;
                    EXPECT_EQ(p[2], sample(x, y, 0));
                    EXPECT_EQ(p[1], sample(x, y, 1));
                    EXPECT_EQ(p[0], sample(x, y, 2));
                }
        const platform::IsolatedDecodeLimits limits = IsolatedDecoder::LimitsFor(kSide, kSide);
        std::printf("%s: %.2f s of CPU under a limit of %d s and a deadline of %.1f s\n", k.name,
                    double(report.cpuMicroseconds) / 1e6, limits.cpuSeconds, limits.deadlineMs / 1000.0);
        // A wide margin: a machine several times slower, or busier, still opens them; the wait for
        // them, closer to what they need, still allows three times their CPU time.
        EXPECT_LE(report.cpuMicroseconds * 4, int64_t(limits.cpuSeconds) * 1000000);
        EXPECT_LE(report.cpuMicroseconds * 3, int64_t(limits.deadlineMs) * 1000);
    }
}

// What a file of /proc says of a process, whole ("" when it cannot be read).
std::string ProcFile(pid_t pid, const char* name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a line "Name:\tvalue" of /proc/<pid>/status.
std::string StatusField(pid_t pid, const std::string& name)
{
    std::istringstream status(ProcFile(pid, "status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) {
            const size_t value = line.find_first_not_of(" \t", name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    return {};
}

// Looks at a helper from outside while it stands in its sandbox: the stand-in stops itself there, look
// is given its process id, and the helper is then killed. The picture comes from the stream given.
void LookAtAHelperInItsSandbox(platform::CodecStream& in, const std::function<void(pid_t)>& look)
{
    const Misbehaving mode("stop");
    Result r;
    std::thread decoding([&] {
        r.rc = IsolatedDecoder(mode.Helper()).Decode(in, PixelFormat::kArgb32, r.image, Generous(), &r.report);
    });
    const pid_t helper = ReadNote(mode.Note()).first;
    bool stopped = false;
    for (int i = 0; helper > 0 && i < 6000 && !stopped; ++i) {
        // The state follows the name, which ends with the last parenthesis.
        const std::string stat = ProcFile(helper, "stat");
        const size_t nameEnd = stat.rfind(')');
        stopped = nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'T';
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stopped) << "the helper did not stop in its sandbox";
    if (stopped) look(helper);
    if (helper > 0) (void)::kill(helper, SIGKILL);
    decoding.join();
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kStopped);
    EXPECT_EQ(r.report.signal, SIGKILL);
}

// Nothing the helper runs can gain rights (no_new_privs), whoever starts it: the tests run with rights
// enough to load the filter without it, so the helper's own status shows it was set. Its filter holds.
TEST(IsolatedDecoder, AHelperCannotGainRights)
{
    const Bytes file = Tiff(16, 16);
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    LookAtAHelperInItsSandbox(in, [](pid_t helper) {
        EXPECT_EQ(StatusField(helper, "NoNewPrivs"), "1");
        EXPECT_EQ(StatusField(helper, "Seccomp"), "2");
    });
}

// The helper has none of the program's environment (only the sanitizers' options in their build) and
// stands in the root folder, not in the program's.
TEST(IsolatedDecoder, AHelperHasNoneOfTheProgramsEnvironmentNorItsFolder)
{
    const Setting secret("TINTORA_TEST_SECRET", "a token of the desktop session");
    const TempFolder folder;
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    const TempFolder pictures;
    const std::string picture = pictures.Write("in.tif", Tiff(16, 16));
    testsupport::FileCodecStream in(picture, 0);
    LookAtAHelperInItsSandbox(in, [](pid_t helper) {
        std::istringstream environment(ProcFile(helper, "environ"));
        for (std::string entry; std::getline(environment, entry, '\0');) {
            const bool sanitizers = entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("UBSAN_OPTIONS=", 0) == 0 ||
                                    entry.rfind("LSAN_OPTIONS=", 0) == 0;
            EXPECT_TRUE(Sanitized() && sanitizers) << entry;
        }
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(helper) + "/cwd", error), "/");
    });
    std::filesystem::current_path(here);
}

// A picture that is no file (the clipboard's) reaches the helper as a copy sealed against writes,
// growth and shrinking, and against new seals: the helper cannot change the picture it is given, nor
// grow it into memory outside its limits.
TEST(IsolatedDecoder, AClipboardPictureIsSealedBeforeTheHelperHasIt)
{
    const Bytes file = Tiff(16, 16);
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    LookAtAHelperInItsSandbox(in, [](pid_t helper) {
        const int copy = ::open(("/proc/" + std::to_string(helper) + "/fd/3").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(copy, 0);
        const int seals = ::fcntl(copy, F_GET_SEALS);
        ::close(copy);
        for (int seal : {F_SEAL_WRITE, F_SEAL_GROW, F_SEAL_SHRINK, F_SEAL_SEAL}) EXPECT_TRUE(seals >= 0 && (seals & seal)) << seal;
    });
}

// The calls the sanitizer build's runtime makes inside the sandbox are allowed in that build alone: in
// an optimised build a helper that makes any one of them ends.
TEST(IsolatedDecoder, TheSanitizerRuntimesCallsAreAllowedInItsBuildAlone)
{
    const Bytes file = Tiff(16, 16);
    for (const char* call : {"rseq", "set_robust_list", "nanosleep", "clock_nanosleep", "sched_yield", "sigaltstack",
                             "rt_sigaction", "prctl", "readlink", "getppid", "pipe2", "open", "openat"}) {
        SCOPED_TRACE(call);
        const Misbehaving mode(std::string("call-") + call);
        const IsolatedDecodeLimits limits = Generous();
        const Result r = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &limits);
        if (Sanitized()) {
            EXPECT_EQ(r.rc, platform::kCodecOk) << "outcome " << int(r.report.outcome) << " signal " << r.report.signal;
        } else {
            EXPECT_EQ(r.report.outcome, IsolatedOutcome::kStopped);
            EXPECT_EQ(r.report.signal, SIGSYS);
        }
    }
}

// A little-endian TIFF in a sparse file of length bytes (a few kilobytes of disk): the header, the
// bytes of front from offset 8 on, and the first directory, of the entries given, at the file's end.
std::string SparseTiff(const TempFolder& folder, int64_t length, const Bytes& front,
                       const std::vector<testsupport::TiffEntry>& entries)
{
    const Bytes directory = testsupport::TiffDirectory(entries);
    const int64_t directoryAt = length - int64_t(directory.size());
    Bytes head = {'I', 'I', 42, 0};
    testsupport::PutLE(head, uint32_t(directoryAt), 4);
    head.insert(head.end(), front.begin(), front.end());
    const std::string path = (folder.path / "sparse.tif").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::ftruncate(fd, off_t(length)) == 0 &&
                         ::pwrite(fd, head.data(), head.size(), 0) == ssize_t(head.size()) &&
                         ::pwrite(fd, directory.data(), directory.size(), off_t(directoryAt)) == ssize_t(directory.size());
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(written);
    return path;
}

// The picture at path decoded through the helper when it opens. When it does not, it is refused as
// damaged from its first directory, with no more read than that and no helper started; the size
// reader the program asks first says the same, and so does the decoder in-process.
CodecImage OpenedOrRefusedFromTheDirectory(const std::string& path, bool opens)
{
    testsupport::FileCodecStream in(path, 0);
    CodecImage out;
    IsolatedDecodeReport report;
    const int32_t rc = IsolatedDecoder(TINTORA_ISOLATED_DECODER).Decode(in, PixelFormat::kArgb32, out, &report);
    if (opens) {
        EXPECT_EQ(rc, platform::kCodecOk) << "outcome " << int(report.outcome) << " signal " << report.signal;
        return out;
    }
    EXPECT_EQ(rc, platform::kCodecBadData);
    EXPECT_EQ(report.outcome, IsolatedOutcome::kNotDecoded);
    EXPECT_LT(in.read, 64 << 10);
    testsupport::FileCodecStream again(path, 0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(ImageCodecs::Real().ReadSize(again, &w, &h), platform::kCodecBadData);
    testsupport::FileCodecStream here(path, 0);
    EXPECT_EQ(ImageCodecs::Real().Decode(here, PixelFormat::kArgb32, out), platform::kCodecBadData);
    EXPECT_LT(here.read, 64 << 10);
    return out;
}

// A sound 64 x 64 picture whose first directory lies at the end of a 4 GB file (sparse: a few
// kilobytes of disk), its entries' data over the file's holes. libtiff reads every entry whole, so
// fifteen private entries of 250 MB would cost gigabytes and seconds: such a directory is refused from
// itself, with no more read than the directory and no helper started. One large private entry (an
// editor's layers) beside the small ones a picture needs still opens, under the program's limits.
TEST(IsolatedDecoder, ACraftedDirectoryIsRefusedFromItself)
{
    constexpr int64_t kLength = int64_t(4) << 30;
    constexpr uint32_t kMB = 1u << 20;
    Bytes strip(4096);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = uint8_t(i * 5 + i / 64);
    const TempFolder folder;
    // The picture with entries of (tag, bytes) beside its own, their data one after another.
    const auto sparse = [&](const std::vector<std::pair<uint16_t, uint32_t>>& extra) {
        std::vector<testsupport::TiffEntry> entries = {{256, 3, 1, 64}, {257, 3, 1, 64}, {258, 3, 1, 8},
                                                       {259, 3, 1, 1},  {262, 3, 1, 1},  {273, 4, 1, 8},
                                                       {277, 3, 1, 1},  {278, 3, 1, 64}, {279, 4, 1, 4096}};
        uint32_t at = 1u << 16;
        for (const auto& [tag, bytes] : extra) {
            entries.push_back({tag, 7, bytes, at});
            at += bytes;
        }
        return SparseTiff(folder, kLength, strip, entries);
    };
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, uint32_t>> extra;
        bool opens;
    };
    std::vector<std::pair<uint16_t, uint32_t>> fifteen;
    for (uint16_t i = 0; i < 15; ++i) fifteen.push_back({uint16_t(40000 + i), 250 * kMB});
    const Case cases[] = {
        {"fifteen private entries of 250 MB", fifteen, false},
        {"a private entry of 250 MB and one of 20 MB", {{40000, 250 * kMB}, {40001, 20 * kMB}}, false},
        {"a private entry of 250 MB and four of a megabyte",
         {{40000, 250 * kMB}, {40001, kMB}, {40002, kMB}, {40003, kMB}, {40004, kMB}}, true},
        {"17 MB of an editor's layers", {{37724, 17 * kMB}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CodecImage out = OpenedOrRefusedFromTheDirectory(sparse(c.extra), c.opens);
        if (!c.opens) continue;
        ASSERT_EQ(out.width, 64);
        ASSERT_EQ(out.pixels.size(), strip.size() * 4);
        for (size_t i = 0; i < strip.size(); ++i) {
            ASSERT_EQ(out.pixels[4 * i], strip[i]) << i;
            ASSERT_EQ(out.pixels[4 * i + 3], 0xFF) << i;
        }
    }
}

} // namespace

namespace {

// A strip or tile whose byte count claims more than its pixels could need (here the rest of a 4 GB
// sparse file) is refused from the directory, before a helper starts and before libtiff could read a
// byte of it: with JPEG in YCbCr and no sampling entry, libtiff would read every byte looking for the
// frame's sampling. A strip of exactly its raw bytes opens.
TEST(IsolatedDecoder, AStripThatClaimsMoreThanItsPixelsNeedIsRefusedFromTheDirectory)
{
    constexpr int64_t kLength = int64_t(4) << 30;
    constexpr uint32_t kRest = uint32_t(kLength - (1 << 16));
    const TempFolder folder;
    Bytes front(4096);
    for (size_t i = 0; i < front.size(); ++i) front[i] = uint8_t(i * 5 + i / 64);
    // Its three bits per sample lie at 8 (the first bytes of front), the strip or tile at 16.
    front[0] = 8, front[1] = 0, front[2] = 8, front[3] = 0, front[4] = 8, front[5] = 0;
    // A w x h picture of the compression and photometric given, in strips of w x h or in tiles of
    // tile x tile, spp samples of 8 bits, its one strip or tile claiming bytes.
    const auto picture = [&](uint32_t w, uint32_t h, uint16_t compression, uint16_t photometric, uint16_t spp,
                             uint32_t bytes, uint32_t tile = 0) {
        std::vector<testsupport::TiffEntry> entries = {{256, 4, 1, w}, {257, 4, 1, h},
                                                       // One or two in place, more at 8.
                                                       {258, 3, spp, spp == 2 ? 8u | 8u << 16 : 8u},
                                                       {259, 3, 1, compression}, {262, 3, 1, photometric}};
        if (!tile) entries.push_back({273, 4, 1, 16});
        entries.push_back({277, 3, 1, spp});
        if (!tile) entries.push_back({278, 4, 1, h});
        if (!tile) entries.push_back({279, 4, 1, bytes});
        if (tile) {
            entries.push_back({322, 3, 1, tile});
            entries.push_back({323, 3, 1, tile});
            entries.push_back({324, 4, 1, 16});
            entries.push_back({325, 4, 1, bytes});
        }
        return SparseTiff(folder, kLength, front, entries);
    };
    struct Case {
        const char* what;
        uint32_t w, h;
        uint16_t compression, photometric, spp;
        uint32_t bytes, tile;
        bool opens;
    };
    const Case cases[] = {
        {"64 x 64 JPEG in YCbCr without its sampling, the strip claiming 4 GB", 64, 64, 7, 6, 3, kRest, 0, false},
        {"8192 x 8192 JPEG in YCbCr without its sampling, the strip claiming 4 GB", 8192, 8192, 7, 6, 3, kRest, 0, false},
        {"64 x 64 JPEG in 256 x 256 tiles, the tile claiming 4 GB", 64, 64, 7, 6, 3, kRest, 256, false},
        {"64 x 64 LZW grey, the strip claiming 4 GB", 64, 64, 5, 1, 1, kRest, 0, false},
        {"64 x 64 Deflate RGB, the strip claiming 64 MB", 64, 64, 8, 2, 3, 64u << 20, 0, false},
        {"64 x 64 uncompressed grey, the strip a byte more than its rows", 64, 64, 1, 1, 1, 4097, 0, false},
        {"64 x 64 uncompressed grey, the strip its rows", 64, 64, 1, 1, 1, 4096, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CodecImage out =
            OpenedOrRefusedFromTheDirectory(picture(c.w, c.h, c.compression, c.photometric, c.spp, c.bytes, c.tile), c.opens);
        if (c.opens) {
            EXPECT_EQ(out.pixels.size(), size_t(64) * 64 * 4);
        }
    }
}

// The table of the strips' byte counts is read to check every strip: one that claims far more values
// than the tables of a sound picture of its sides hold (a gigabyte over the file's holes, the one
// large entry the directory bound lets through) is refused unread.
TEST(IsolatedDecoder, AByteCountTableLargerThanItsPictureNeedsIsRefusedUnread)
{
    constexpr int64_t kLength = int64_t(4) << 30;
    const TempFolder folder;
    Bytes front(4096, 0);
    const std::vector<testsupport::TiffEntry> entries = {
        {256, 4, 1, 64}, {257, 4, 1, 64}, {258, 3, 1, 8}, {259, 3, 1, 5}, {262, 3, 1, 1}, {273, 4, 1, 16},
        {277, 3, 1, 1},  {278, 4, 1, 64}, {279, 4, 1u << 28, 8192}};
    (void)OpenedOrRefusedFromTheDirectory(SparseTiff(folder, kLength, front, entries), false);
}

// Before the decode charges its first strip, libtiff reads no more than the directory walk bounded:
// a JPEG in YCbCr without its sampling entry, whose one strip claims 4 MiB (within what its 512 x 512
// pixels may take) of nothing, has libtiff look through at most a megabyte of it for the frame; a
// budget spent at the first charge lets nothing else be read. Charged, a strip that does not start
// as a JPEG stream does is refused having read two bytes of it.
TEST(IsolatedDecoder, NoReadBeforeTheFirstStripIsChargedGoesPastTheDirectory)
{
    constexpr uint32_t kSide = 512;
    constexpr uint32_t kClaimed = 4u << 20;
    const TempFolder folder;
    Bytes front = {8, 0, 8, 0, 8, 0, 0, 0};
    const std::string path = SparseTiff(folder, int64_t(kClaimed) + (1 << 16), front,
                                        {{256, 4, 1, kSide}, {257, 4, 1, kSide}, {258, 3, 3, 8}, {259, 3, 1, 7},
                                         {262, 3, 1, 6}, {273, 4, 1, 16}, {277, 3, 1, 3}, {278, 4, 1, kSide},
                                         {279, 4, 1, kClaimed}});
    for (const int64_t budget : {int64_t(0), platform::kDefaultDecodeWork}) {
        SCOPED_TRACE(budget);
        testsupport::FileCodecStream in(path, 0);
        CodecImage out;
        int32_t rc = platform::kCodecOk;
        {
            const platform::DecodeBudget open(budget);
            rc = ImageCodecs::Real().Decode(in, PixelFormat::kArgb32, out);
        }
        EXPECT_EQ(rc, platform::kCodecBadData);
        EXPECT_LT(in.read, int64_t(5) << 19); // 2.5 MiB: the directory, a megabyte of the strip and room
    }
}

// The helper is position-independent, so that its code lies at another address each run (an
// executable of its own type, with the flag that says so); in the optimised build it is static too,
// with no interpreter to load. Read from the built file by a reader of the test's own.
TEST(IsolatedDecoder, TheHelperIsPositionIndependent)
{
    std::ifstream in(TINTORA_ISOLATED_DECODER, std::ios::binary);
    const Bytes elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(elf.size(), 64u);
    ASSERT_EQ(std::memcmp(elf.data(), "\x7f" "ELF", 4), 0);
    ASSERT_EQ(elf[4], 2); // 64-bit
    ASSERT_EQ(elf[5], 1); // little-endian
    const auto get = [&elf](uint64_t at, int bytes) {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | (at + uint64_t(i) < elf.size() ? elf[size_t(at) + size_t(i)] : 0);
        return v;
    };
    constexpr uint64_t kSharedObject = 3, kInterpreter = 3, kDynamic = 2, kFlags1 = 0x6ffffffb, kPie = 0x08000000;
    EXPECT_EQ(get(16, 2), kSharedObject) << "e_type: not position-independent";
    const uint64_t tableAt = get(32, 8), entrySize = get(54, 2), entries = get(56, 2);
    bool interpreter = false, pieFlag = false;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t header = tableAt + i * entrySize;
        const uint64_t type = get(header, 4), offset = get(header + 8, 8), size = get(header + 32, 8);
        if (type == kInterpreter) interpreter = true;
        if (type != kDynamic) continue;
        for (uint64_t d = offset; d + 16 <= offset + size && d + 16 <= elf.size(); d += 16)
            if (get(d, 8) == kFlags1 && (get(d + 8, 8) & kPie)) pieFlag = true;
    }
    EXPECT_TRUE(pieFlag) << "no PIE flag: a library, not a position-independent program";
    if (!Sanitized()) {
        EXPECT_FALSE(interpreter) << "the optimised build's helper is not static";
    }
}

// Pictures other writers make in the kinds painters bring (JPEG strips and tiles in YCbCr without a
// sampling entry, CMYK, Deflate with the predictor, PackBits, 16-bit grey) open through the helper
// as they open in-process: the bounds on strips and on what is read before them refuse none.
TEST(IsolatedDecoder, SoundKindsOfOtherWritersOpen)
{
    constexpr uint32_t kW = 200, kH = 150;
    struct Kind {
        const char* name;
        WrittenKind written;
    };
    const Kind kinds[] = {
        {"JPEG strips in YCbCr", {COMPRESSION_JPEG, PREDICTOR_NONE, false, 16, PHOTOMETRIC_YCBCR}},
        {"JPEG tiles in YCbCr", {COMPRESSION_JPEG, PREDICTOR_NONE, true, 64, PHOTOMETRIC_YCBCR}},
        {"CMYK in LZW", {COMPRESSION_LZW, PREDICTOR_NONE, false, 16, PHOTOMETRIC_SEPARATED, 4}},
        {"Deflate with the predictor", {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL, false, 16}},
        {"PackBits with alpha", {COMPRESSION_PACKBITS, PREDICTOR_NONE, false, 16, PHOTOMETRIC_RGB, 4}},
        {"16-bit grey", {COMPRESSION_LZW, PREDICTOR_NONE, false, 16, PHOTOMETRIC_MINISBLACK, 1, 16}},
    };
    const TempFolder folder;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = (folder.path / "kind.tif").string();
        ASSERT_TRUE(WriteWithLibtiff(path, kW, kH, k.written, [](uint32_t x, uint32_t y, uint32_t c) {
            return uint16_t((x * 7 + y * 3 + c * 61 + (x ^ y) / 5) * 263);
        }));
        if (k.written.compression == COMPRESSION_JPEG) {
            // The first directory's tags, little-endian as written here.
            std::ifstream file(path, std::ios::binary);
            const Bytes b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            ASSERT_GE(b.size(), 8u);
            const auto get = [&b](size_t at, int n) {
                uint32_t v = 0;
                for (int i = n - 1; i >= 0; --i) v = v << 8 | (at + size_t(i) < b.size() ? b[at + size_t(i)] : 0);
                return v;
            };
            const size_t directory = get(4, 4);
            for (uint32_t i = 0; i < get(directory, 2); ++i)
                EXPECT_NE(get(directory + 2 + 12 * i, 2), uint32_t(TIFFTAG_YCBCRSUBSAMPLING)) << "a sampling entry";
        }
        const PixelFormat want = k.written.bits == 16 ? PixelFormat::kGrey16 : PixelFormat::kArgb32;
        testsupport::FileCodecStream local(path, 0);
        CodecImage expected;
        ASSERT_EQ(ImageCodecs::Real().Decode(local, want, expected), platform::kCodecOk);
        testsupport::FileCodecStream in(path, 0);
        CodecImage out;
        IsolatedDecodeReport report;
        ASSERT_EQ(IsolatedDecoder(TINTORA_ISOLATED_DECODER).Decode(in, want, out, &report), platform::kCodecOk)
            << "outcome " << int(report.outcome);
        EXPECT_EQ(out.width, int32_t(kW));
        EXPECT_EQ(out.pixels, expected.pixels);
    }
}

} // namespace
