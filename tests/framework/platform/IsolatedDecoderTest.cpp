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
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

TEST(IsolatedDecoder, NoDecodeWhereTheHeaderCannotBeRead)
{
    Bytes cut = Tiff(30, 30);
    cut.resize(8); // the header alone: no directory
    const Result r = InHelper("/nonexistent/helper", cut);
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
        EXPECT_EQ(r.rc, platform::kCodecBadData);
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
    const Result refused = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &tight);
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
    const Result answered = InHelper(mode.Helper(), file, PixelFormat::kArgb32, &roomy);
    EXPECT_EQ(answered.rc, platform::kCodecOk);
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
    const IsolatedDecodeLimits small = IsolatedDecoder::LimitsFor(100, 100);
    const IsolatedDecodeLimits large = IsolatedDecoder::LimitsFor(8192, 8192);
    // The address space holds the picture beside the working memory (the file is read, not mapped).
    EXPECT_GE(large.memoryBytes - small.memoryBytes, int64_t(8192) * 8192 * 4 - 100 * 100 * 4);
    EXPECT_GT(large.cpuSeconds, small.cpuSeconds);
    EXPECT_GT(large.deadlineMs, small.deadlineMs);
    // The wait follows what the picture needs: a helper that stalls holds the program no more than
    // 5 s for a small picture and 20 s at 8192 x 8192 (sanitizer builds run four times slower). The
    // wide margin is the CPU limit's.
    const int slowdown = Sanitized() ? 4 : 1;
    EXPECT_LE(small.deadlineMs, 5000 * slowdown);
    EXPECT_LE(large.deadlineMs, 20000 * slowdown);
    EXPECT_LT(large.deadlineMs, large.cpuSeconds * 1000);
    // A directory's data (an editor's layers) are read before a pixel: the wait allows for them.
    const IsolatedDecodeLimits layered = IsolatedDecoder::LimitsFor(100, 100, int64_t(250) << 20);
    EXPECT_GE(layered.deadlineMs - small.deadlineMs, 10000 * slowdown);
    EXPECT_EQ(layered.memoryBytes, small.memoryBytes);
    // Sides past what the decoders take count as the largest picture, without overflow.
    const IsolatedDecodeLimits huge = IsolatedDecoder::LimitsFor(INT32_MAX, INT32_MAX);
    EXPECT_GT(huge.memoryBytes, large.memoryBytes);
    EXPECT_LE(huge.memoryBytes, (int64_t(1) << 27) * 4 + (int64_t(1) << 30));
}

// A hung helper is killed at its deadline, not some multiple of it later: the decode is over within a
// bound far above the deadline (for a loaded machine) and far below a deadline kept a hundred times late.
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
    EXPECT_LT(took, std::chrono::seconds(15));
}

// A helper that stalls (stopped, as on a hung network folder) holds the program for what its
// picture needs, not for a margin made for a loaded machine: under the limits the program gives a
// 64 x 64 picture the decode is over within 5 s (four times that in sanitizer builds).
TEST(IsolatedDecoder, AStalledHelperEndsNearWhatItsPictureNeeds)
{
    const Bytes file = Tiff(64, 64);
    const Misbehaving mode("stop");
    const auto start = std::chrono::steady_clock::now();
    const Result r = InHelper(mode.Helper(), file);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.report.outcome, IsolatedOutcome::kDeadline);
    EXPECT_EQ(r.rc, platform::kCodecBadData);
    EXPECT_LT(took, std::chrono::seconds(5 * (Sanitized() ? 4 : 1)));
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
        uint16_t compression;
        uint16_t predictor;
        bool tiled;
    };
    const Kind kinds[] = {
        {"LZW strips", COMPRESSION_LZW, PREDICTOR_NONE, false},
        {"LZW strips with the predictor", COMPRESSION_LZW, PREDICTOR_HORIZONTAL, false},
        {"JPEG tiles", COMPRESSION_JPEG, PREDICTOR_NONE, true},
    };
    const TempFolder folder;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = (folder.path / "large.tif").string();
        {
            TIFF* t = TIFFOpen(path.c_str(), "w");
            ASSERT_NE(t, nullptr);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kSide);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kSide);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_COMPRESSION, k.compression);
            if (k.predictor != PREDICTOR_NONE) TIFFSetField(t, TIFFTAG_PREDICTOR, k.predictor);
            const uint32_t band = k.tiled ? 256 : 64;
            if (k.tiled) {
                TIFFSetField(t, TIFFTAG_TILEWIDTH, band);
                TIFFSetField(t, TIFFTAG_TILELENGTH, band);
                TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
            } else {
                TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, band);
            }
            Bytes block(size_t(k.tiled ? band : kSide) * band * 3);
            for (uint32_t y0 = 0; y0 < kSide; y0 += band)
                for (uint32_t x0 = 0; x0 < kSide; x0 += k.tiled ? band : kSide) {
                    const uint32_t w = k.tiled ? band : kSide;
                    for (uint32_t y = 0; y < band; ++y)
                        for (uint32_t x = 0; x < w; ++x)
                            for (int c = 0; c < 3; ++c) block[(size_t(y) * w + x) * 3 + c] = sample(x0 + x, y0 + y, c);
                    const tmsize_t wrote = k.tiled ? TIFFWriteEncodedTile(t, TIFFComputeTile(t, x0, y0, 0, 0), block.data(), tmsize_t(block.size()))
                                                   : TIFFWriteEncodedStrip(t, TIFFComputeStrip(t, y0, 0), block.data(), tmsize_t(block.size()));
                    ASSERT_GT(wrote, 0);
                }
            TIFFClose(t);
        }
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
        if (k.compression == COMPRESSION_LZW)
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
        Bytes directory;
        testsupport::PutLE(directory, uint32_t(entries.size()), 2);
        for (const testsupport::TiffEntry& e : entries) {
            testsupport::PutLE(directory, e.tag, 2);
            testsupport::PutLE(directory, e.type, 2);
            testsupport::PutLE(directory, e.count, 4);
            testsupport::PutLE(directory, e.value, 4);
        }
        testsupport::PutLE(directory, 0, 4);
        const int64_t directoryAt = kLength - int64_t(directory.size());
        Bytes head = {'I', 'I', 42, 0};
        testsupport::PutLE(head, uint32_t(directoryAt), 4);
        head.insert(head.end(), strip.begin(), strip.end());
        const std::string path = (folder.path / "sparse.tif").string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::ftruncate(fd, off_t(kLength)) == 0 &&
                             ::pwrite(fd, head.data(), head.size(), 0) == ssize_t(head.size()) &&
                             ::pwrite(fd, directory.data(), directory.size(), off_t(directoryAt)) == ssize_t(directory.size());
        if (fd >= 0) ::close(fd);
        EXPECT_TRUE(written);
        return path;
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
        const std::string path = sparse(c.extra);
        testsupport::FileCodecStream in(path, 0);
        CodecImage out;
        IsolatedDecodeReport report;
        const int32_t rc = IsolatedDecoder(TINTORA_ISOLATED_DECODER).Decode(in, PixelFormat::kArgb32, out, &report);
        if (!c.opens) {
            EXPECT_EQ(rc, platform::kCodecBadData);
            EXPECT_EQ(report.outcome, IsolatedOutcome::kNotDecoded);
            EXPECT_LT(in.read, 64 << 10);
            testsupport::FileCodecStream again(path, 0);
            int32_t w = 0, h = 0;
            EXPECT_EQ(ImageCodecs::Real().ReadSize(again, &w, &h), platform::kCodecBadData);
            continue;
        }
        ASSERT_EQ(rc, platform::kCodecOk) << "outcome " << int(report.outcome) << " signal " << report.signal;
        ASSERT_EQ(out.width, 64);
        ASSERT_EQ(out.pixels.size(), strip.size() * 4);
        for (size_t i = 0; i < strip.size(); ++i) {
            ASSERT_EQ(out.pixels[4 * i], strip[i]) << i;
            ASSERT_EQ(out.pixels[4 * i + 3], 0xFF) << i;
        }
    }
}

} // namespace
