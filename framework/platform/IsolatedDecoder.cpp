#include "framework/platform/IsolatedDecoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"
#include "framework/platform/IsolatedDecoderInternal.h"
#include "framework/platform/SanitizerBuild.h"
#include "framework/platform/SharedLibrary.h"

namespace platform {

namespace {

using isolated::Answer;
using isolated::kAnswerDescriptor;
using isolated::kInputDescriptor;
using isolated::kMostAnswerBytes;

constexpr int64_t kMiB = int64_t(1) << 20;
// What the helper holds besides the picture: libtiff's directory (its largest entry, the others and
// the strip tables, bounded by the size reader) and strip buffers, a codec's working rows. libtiff's
// single allocations stop at 256 MiB. The file itself is read, never mapped.
constexpr int64_t kWorkingBytes = 576 * kMiB;
// The largest stream copied for the helper: a picture of kCodecMaxPixels in 16-bit samples with
// alpha, with room. A file is handed over as it is, whatever its length.
constexpr int64_t kMostInputBytes = int64_t(2) << 30;
// The helper's CPU time: the largest sound pictures (64 megapixels of LZW, LZW with the predictor or
// JPEG tiles) take 14 to 25 megapixels a second of CPU even on a busy machine; the limit allows 4 and
// ten seconds besides, so a machine five times slower still opens them.
constexpr int64_t kCpuPixelsPerSecond = int64_t(4) << 20;
constexpr int64_t kCpuSecondsAtLeast = 10;
// The outer bound on the wait, for a helper that works: a picture on a slow share (a few megabytes a
// second) takes far longer on the clock than of CPU, so the bound is four times the CPU limit, and a
// second more for every 2 MiB of the first directory's data (an editor's layers, read whole before a
// pixel).
constexpr int64_t kWallPerCpu = 4;
constexpr int64_t kDeadlineDirectoryBytesPerSecond = int64_t(2) << 20;
// A helper that makes no progress for this long is ended, whatever its picture: nothing read, no
// work done, no processor time taken. A working helper does one of them every few milliseconds.
constexpr int64_t kStallMs = 3000;

#ifdef TINTORA_ADDRESS_SANITIZER
// Sanitizer builds run several times slower.
constexpr int32_t kSlowdown = 4;
#else
constexpr int32_t kSlowdown = 1;
#endif

// A descriptor closed when the scope ends.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f = -1) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Empties a decoded image; the rows' destination stays.
void Reset(CodecImage& out)
{
    auto destination = std::move(out.destination);
    out = CodecImage{};
    out.destination = std::move(destination);
}

bool KnownResult(int32_t rc)
{
    return rc == kCodecNoMemory || rc == kCodecTooLarge || rc == kCodecReadWriteFailed || rc == kCodecBadData;
}

bool WriteAll(int fd, const uint8_t* bytes, int64_t n)
{
    for (int64_t done = 0; done < n;) {
        const ssize_t wrote = ::write(fd, bytes + done, size_t(std::min<int64_t>(n - done, int64_t(1) << 30)));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += wrote;
    }
    return true;
}

bool ReadAllAt(int fd, uint8_t* bytes, int64_t n, int64_t at)
{
    for (int64_t done = 0; done < n;) {
        const ssize_t got = ::pread(fd, bytes + done, size_t(std::min<int64_t>(n - done, int64_t(1) << 30)), off_t(at + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

// The picture for the helper: a read-only descriptor of the file the stream reads, opened anew so
// that it shares neither rights nor position with the program's own, and the picture's offset in
// it; or, for a stream that is no file, the bytes from its position to its end copied into a new
// memfd, sealed once written so that the helper can neither change nor resize it. 0, or the codec
// result.
int32_t HandOver(CodecStream& stream, Descriptor& input, int64_t* offset)
{
    int64_t origin = 0;
    const int64_t at = stream.Tell();
    if (std::FILE* file = stream.FileBehind(&origin); file && at >= 0) {
        const std::string own = "/proc/self/fd/" + std::to_string(::fileno(file));
        input.fd = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info{};
        if (input.fd >= 0 && ::fstat(input.fd, &info) == 0 && S_ISREG(info.st_mode)) {
            *offset = origin + at;
            return kCodecOk;
        }
        if (input.fd >= 0) ::close(input.fd);
        input.fd = -1;
    }
    *offset = 0;
    input.fd = static_cast<int>(::memfd_create("tintora-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (input.fd < 0) return kCodecNoMemory;
    std::vector<uint8_t> piece(size_t(1) << 20);
    int64_t total = 0;
    for (;;) {
        const int64_t got = stream.Read(piece.data(), int64_t(piece.size()));
        if (got < 0) return kCodecReadWriteFailed;
        if (got == 0)
            return ::fcntl(input.fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) == 0
                       ? kCodecOk
                       : kCodecReadWriteFailed;
        total += got;
        if (total > kMostInputBytes) return kCodecTooLarge;
        if (!WriteAll(input.fd, piece.data(), got)) return kCodecNoMemory;
    }
}

// The helper's environment: nothing of the program's (a desktop session's bus address, agent sockets
// and tokens are none of its business). Sanitizer builds pass on the sanitizers' own options and,
// where the address space cannot be limited (the sanitizer reserves terabytes of shadow), give the
// allocator its own limits.
std::vector<std::string> HelperEnvironment(const IsolatedDecodeLimits& limits)
{
    std::vector<std::string> env;
#ifdef TINTORA_ADDRESS_SANITIZER
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    // The sanitizer's own bookkeeping comes on top of what the decode holds.
    const int64_t mb = std::max<int64_t>(limits.memoryBytes / kMiB, 1);
    // A helper's leaks end with it: no leak scan of its heap at exit.
    const std::string options = "hard_rss_limit_mb=" + std::to_string(mb + 256) + ":allocator_may_return_null=1" +
                                ":max_allocation_size_mb=" + std::to_string(mb) + ":detect_leaks=0";
    bool found = false;
    for (std::string& entry : env)
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            entry += (entry.size() > 13 ? ":" : "") + options;
            found = true;
        }
    if (!found) env.push_back("ASAN_OPTIONS=" + options);
#else
    (void)limits;
#endif
    return env;
}

// Starts the helper with the picture as descriptor 3, the answer as 4 and /dev/null as 0 to 2, and
// no other descriptor, in the root folder and a process group of its own: 0 and its pid, or the errno
// of the failed start.
int Spawn(const std::string& path, const std::vector<std::string>& arguments, const std::vector<std::string>& env,
          int input, int answer, pid_t* pid)
{
    // Both are first moved above the five the helper holds: put in place as they are, one could
    // overwrite the other (an answer that came out as descriptor 3, a picture as 0 where the program
    // runs without standard input).
    const Descriptor from(::fcntl(input, F_DUPFD_CLOEXEC, kAnswerDescriptor + 1));
    const Descriptor to(::fcntl(answer, F_DUPFD_CLOEXEC, kAnswerDescriptor + 1));
    if (from.fd < 0 || to.fd < 0) return EMFILE;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return ENOMEM;
    }
    int rc = 0;
    // dup2 onto another descriptor leaves the copy without close-on-exec.
    rc = rc ? rc : posix_spawn_file_actions_adddup2(&actions, from.fd, kInputDescriptor);
    rc = rc ? rc : posix_spawn_file_actions_adddup2(&actions, to.fd, kAnswerDescriptor);
    rc = rc ? rc : posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    rc = rc ? rc : posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // What a helper says of a picture (a sanitizer's report, a library's complaint) is no news to
    // the program, which refuses the picture in its own words.
    rc = rc ? rc : posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Whatever else the program holds open (its launcher's pipes, its own files) stays here, close
    // on exec or not.
    rc = rc ? rc : posix_spawn_file_actions_addclosefrom_np(&actions, kAnswerDescriptor + 1);
    // No folder of the program's to stand in.
    rc = rc ? rc : posix_spawn_file_actions_addchdir_np(&actions, "/");
    // Its own process group, so that whatever it starts goes with it; the signals its limits raise
    // and a crash have their default actions whatever the program set for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS, SIGABRT, SIGPIPE, SIGTERM, SIGSYS}) sigaddset(&defaults, s);
    rc = rc ? rc : posix_spawnattr_setpgroup(&attributes, 0);
    rc = rc ? rc : posix_spawnattr_setsigmask(&attributes, &none);
    rc = rc ? rc : posix_spawnattr_setsigdefault(&attributes, &defaults);
    rc = rc ? rc
            : posix_spawnattr_setflags(&attributes,
                                       POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (rc == 0) rc = ::posix_spawn(pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

enum class Ending { kEnded, kExpired, kStalled, kLost };

// How often the wait looks at the helper's progress and moves a progress shown.
constexpr int kWaitSliceMs = 50;
// How long the program waits for a helper it killed before it leaves it to be reaped later.
constexpr int kReapMomentMs = 200;

// The helpers killed that could not be reaped at once.
std::mutex leftToReapMutex;
std::vector<pid_t> leftToReap;

void ReapLater(pid_t pid)
{
    const std::lock_guard lock(leftToReapMutex);
    leftToReap.push_back(pid);
}

// What keeps the windows answering while a thread waits.
std::mutex keeperMutex;
IsolatedDecoder::WaitKeeper keeper;

// Reads a small file of /proc whole into text: false when it cannot be read.
bool ReadProcFile(const std::string& path, std::string& text)
{
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) return false;
    char buffer[1024];
    text.clear();
    for (;;) {
        const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(buffer, size_t(got));
        if (text.size() > 8192) return true;
    }
}

// What the helper has done so far, seen from outside: its main thread's processor time (user and
// system, in clock ticks) and the bytes it has read (its sanitizer's watcher thread, where there is
// one, is no progress of the decode), and the work it says in its answer. -1 where it cannot be seen.
struct Progress {
    int64_t cpuTicks = -1;
    int64_t bytesRead = -1;
    int64_t work = -1;
    bool operator==(const Progress&) const = default;
};

Progress Look(pid_t pid, int answer)
{
    Progress seen;
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/";
    std::string text;
    // The fields after the name, which ends with the last parenthesis: state is the first, user and
    // system time the twelfth and thirteenth.
    if (ReadProcFile(task + "stat", text)) {
        const size_t nameEnd = text.rfind(')');
        if (nameEnd != std::string::npos) {
            const char* p = text.c_str() + nameEnd + 1;
            int64_t user = -1, system = -1;
            for (int field = 0; field < 13 && *p; ++field) {
                while (*p == ' ') ++p;
                const long long v = std::strtoll(p, nullptr, 10);
                if (field == 11) user = v;
                if (field == 12) system = v;
                while (*p && *p != ' ') ++p;
            }
            if (user >= 0 && system >= 0) seen.cpuTicks = user + system;
        }
    }
    if (ReadProcFile(task + "io", text)) {
        const size_t at = text.find("rchar:");
        if (at != std::string::npos) seen.bytesRead = std::strtoll(text.c_str() + at + 6, nullptr, 10);
    }
    int64_t done = 0;
    if (::pread(answer, &done, sizeof done, isolated::kProgressOffset) == ssize_t(sizeof done)) seen.work = done;
    return seen;
}

enum class Reaping { kReaped, kLost, kLater };

// Reaps the helper, waiting for it at most waitMs (watch: its process descriptor, or -1).
Reaping Reap(pid_t pid, int watch, int waitMs, int* status, rusage* usage)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const pid_t ended = ::wait4(pid, status, WNOHANG, usage);
        if (ended == pid) return Reaping::kReaped;
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) return Reaping::kLost; // not ours to wait for: someone else reaped it
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return Reaping::kLater;
        // Its descriptor says when it ended; one that ended but cannot be reaped yet (a tracer holds
        // it) is looked at again every few milliseconds.
        const int wait = int(std::min<int64_t>(left, 5));
        pollfd gone{watch, POLLIN, 0};
        if (watch < 0 || ::poll(&gone, 1, wait) != 0) (void)::poll(nullptr, 0, wait);
    }
}

// Waits for the helper: until it ends, until it has made no progress for the limits' stallMs, or
// until their outer bound; kills it (and its group) at either; and reaps it, waiting a moment only
// after a kill. status and usage receive its wait status and the time it took. kLost when it could
// not be reaped (someone else reaped it, or it ended and could not be reaped in time: it is reaped
// later); *reapLater when it was killed and left to be reaped later. tick, when given, and what keeps
// the windows answering run every kWaitSliceMs while the helper works.
Ending AwaitHelper(pid_t pid, int answer, const IsolatedDecodeLimits& limits, int* status, rusage* usage,
                   const std::function<void()>& tick, bool* reapLater)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(std::max(limits.deadlineMs, 1));
    IsolatedDecoder::WaitKeeper keeping;
    {
        const std::lock_guard lock(keeperMutex);
        keeping = keeper;
    }
    const std::function<void()> keep = keeping ? keeping() : std::function<void()>();
    Descriptor watch(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    // Nothing is looked at before the first slice: a small picture's helper is done by then.
    Progress last;
    Clock::time_point lastProgress = start;
    Ending ending = Ending::kEnded;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ending = Ending::kExpired;
            break;
        }
        const int slice = int(std::min<int64_t>(left, kWaitSliceMs));
        if (watch.fd >= 0) {
            pollfd ended{watch.fd, POLLIN, 0};
            const int n = ::poll(&ended, 1, slice);
            if (n > 0) break;
            if (n < 0 && errno != EINTR) {
                ::close(watch.fd);
                watch.fd = -1;
            }
        } else {
            // Kernels without process descriptors: look every few milliseconds, leaving it unreaped.
            bool gone = false;
            for (int waited = 0; waited < slice && !gone; waited += 2) {
                siginfo_t info{};
                const int seenEnd = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
                gone = (seenEnd != 0 && errno != EINTR) || (seenEnd == 0 && info.si_pid == pid);
                if (!gone) (void)::poll(nullptr, 0, 2);
            }
            if (gone) break; // ended, or not ours to wait for: the reap below says which
        }
        if (tick) tick();
        if (keep) keep();
        const Clock::time_point now = Clock::now();
        const Progress seen = Look(pid, answer);
        if (!(seen == last)) {
            last = seen;
            lastProgress = now;
        }
        // Where the helper's processor time cannot be seen, its progress cannot be told from a stall:
        // the outer bound alone ends it.
        if (limits.stallMs > 0 && seen.cpuTicks >= 0 && now - lastProgress >= std::chrono::milliseconds(limits.stallMs)) {
            ending = Ending::kStalled;
            break;
        }
    }
    const bool killed = ending != Ending::kEnded;
    if (killed) (void)::kill(pid, SIGKILL);
    // Unreaped, the helper still holds its group's id: nothing it left running outlives it.
    (void)::kill(-pid, SIGKILL);
    // One that ended of itself is reaped at once; one killed may hang in a read no kill interrupts.
    const Reaping reaped = Reap(pid, watch.fd, kReapMomentMs, status, usage);
    if (reaped == Reaping::kLater) ReapLater(pid);
    *reapLater = killed && reaped == Reaping::kLater;
    if (reaped == Reaping::kLost || (!killed && reaped == Reaping::kLater)) return Ending::kLost;
    return ending;
}

void Tell(IsolatedDecodeReport* report, IsolatedOutcome outcome, int exitCode = -1, int signal = 0)
{
    if (!report) return;
    report->outcome = outcome;
    report->exitCode = exitCode;
    report->signal = signal;
}

// Charges what the helper reports to the budgets open here, as its own charges would have been: a
// budget it found spent leaves the caller's spent too. False when a budget here is spent.
bool ChargeHelperWork(const Answer& answer)
{
    const bool within = ChargeDecodeWork(std::max<int64_t>(answer.work, 0));
    if (answer.spent) {
        (void)ChargeDecodeWork(DecodeBudget::LeastLeft() + 1);
        return false;
    }
    return within;
}

// The rows the answer's pixels go to: the caller's destination, or the image's own pixels.
uint8_t* RowsFor(CodecImage& out, int32_t w, int32_t h, PixelFormat format, int64_t bytes)
{
    if (out.destination) {
        out.external = out.destination(w, h, format);
        return out.external;
    }
    try {
        out.pixels.resize(size_t(bytes));
        return out.pixels.data();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

IsolatedDecoder::IsolatedDecoder(std::string helperPath) : helperPath_(std::move(helperPath)) {}

std::string IsolatedDecoder::HelperBesideProgram()
{
    const std::string folder = RunningProgramFolder();
    return folder.empty() ? std::string() : folder + kHelperName;
}

IsolatedDecodeLimits IsolatedDecoder::LimitsFor(int64_t width, int64_t height, int64_t directoryBytes)
{
    const int64_t pixels = std::min(std::clamp<int64_t>(width, 0, kCodecMaxPixels) *
                                        std::clamp<int64_t>(height, 0, kCodecMaxPixels),
                                    kCodecMaxPixels);
    IsolatedDecodeLimits limits;
    limits.memoryBytes = kWorkingBytes + pixels * 4 + kAnswerHeaderBytes;
    limits.cpuSeconds = int32_t((kCpuSecondsAtLeast + pixels / kCpuPixelsPerSecond) * kSlowdown);
    // A classic TIFF's offsets reach no further than 4 GiB.
    const int64_t directory = std::clamp<int64_t>(directoryBytes, 0, int64_t(1) << 32);
    limits.deadlineMs = int32_t(std::min<int64_t>(
        int64_t(limits.cpuSeconds) * 1000 * kWallPerCpu + directory * 1000 / kDeadlineDirectoryBytesPerSecond * kSlowdown,
        INT32_MAX));
    limits.stallMs = int32_t(kStallMs * kSlowdown);
    return limits;
}

size_t IsolatedDecoder::ReapLeftHelpers()
{
    const std::lock_guard lock(leftToReapMutex);
    std::erase_if(leftToReap, [](pid_t pid) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        return ended == pid || (ended < 0 && errno == ECHILD);
    });
    return leftToReap.size();
}

IsolatedDecoder::WaitKeeper IsolatedDecoder::KeepWindowsWhileWaiting(WaitKeeper next)
{
    const std::lock_guard lock(keeperMutex);
    std::swap(keeper, next);
    return next;
}

int32_t IsolatedDecoder::Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                IsolatedDecodeReport* report) const
{
    int32_t w = 0, h = 0;
    if (int32_t rc = ImageCodecs::Real().ReadSize(stream, &w, &h)) {
        Reset(out);
        Tell(report, IsolatedOutcome::kNotDecoded);
        return rc;
    }
    // The directory once more for the data libtiff reads before a pixel (a few kilobytes).
    const int64_t at = stream.Tell();
    int64_t sideW = 0, sideH = 0, directory = 0;
    if (codecs::ReadSizeTiff(stream, &sideW, &sideH, &directory) != kCodecOk) directory = 0;
    if (!stream.Seek(at)) {
        Reset(out);
        Tell(report, IsolatedOutcome::kNotDecoded);
        return kCodecReadWriteFailed;
    }
    return Decode(stream, want, out, LimitsFor(w, h, directory), report);
}

int32_t IsolatedDecoder::Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                const IsolatedDecodeLimits& limits, IsolatedDecodeReport* report) const
{
    Reset(out);
    Tell(report, IsolatedOutcome::kNotDecoded);
    (void)ReapLeftHelpers();
    // No decode where the header cannot be read: its sides are what the answer must have.
    int32_t w = 0, h = 0;
    if (int32_t rc = ImageCodecs::Real().ReadSize(stream, &w, &h)) return rc;
    if (int64_t(w) * h > kCodecMaxPixels) return kCodecTooLarge;
    // A helper is never looked for in the current folder nor along the search path.
    if (helperPath_.empty() || helperPath_[0] != '/') {
        Tell(report, IsolatedOutcome::kCannotStart);
        return kCodecReadWriteFailed;
    }

    Descriptor input;
    int64_t offset = 0;
    if (int32_t rc = HandOver(stream, input, &offset)) return rc;
    Descriptor answer(static_cast<int>(::memfd_create("tintora-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (answer.fd < 0) return kCodecNoMemory;

    const std::vector<std::string> arguments = {
        helperPath_, std::to_string(int32_t(want)), std::to_string(DecodeBudget::LeastLeft()),
        std::to_string(limits.memoryBytes), std::to_string(limits.cpuSeconds), std::to_string(::getpid()),
        std::to_string(offset)};
    pid_t pid = 0;
    if (Spawn(helperPath_, arguments, HelperEnvironment(limits), input.fd, answer.fd, &pid) != 0) {
        Tell(report, IsolatedOutcome::kCannotStart);
        return kCodecReadWriteFailed;
    }
    int status = 0;
    rusage usage{};
    // A progress shown moves with the work the helper has done so far. What it says is only shown,
    // never charged: the finished answer's work is.
    std::function<void()> tick;
    if (DecodeWatchOpen())
        tick = [fd = answer.fd] {
            int64_t done = 0;
            if (::pread(fd, &done, sizeof done, isolated::kProgressOffset) == ssize_t(sizeof done))
                HearDecodeWorkElsewhere(done);
        };
    bool reapLater = false;
    const Ending ending = AwaitHelper(pid, answer.fd, limits, &status, &usage, tick, &reapLater);
    if (report) {
        report->cpuMicroseconds = (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 +
                                  usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
        report->reapLater = reapLater;
    }
    if (ending == Ending::kLost) {
        Tell(report, IsolatedOutcome::kLost);
        return kCodecBadData;
    }
    if (ending == Ending::kExpired || ending == Ending::kStalled) {
        Tell(report, ending == Ending::kStalled ? IsolatedOutcome::kStalled : IsolatedOutcome::kDeadline, -1, SIGKILL);
        return kCodecTookTooLong;
    }
    if (WIFSIGNALED(status)) {
        Tell(report, IsolatedOutcome::kStopped, -1, WTERMSIG(status));
        if (report) report->coreDumped = WCOREDUMP(status);
        // Its CPU limit took too long; a crash, its sandbox or its answer's size limit is the picture's.
        return WTERMSIG(status) == SIGXCPU ? kCodecTookTooLong : kCodecBadData;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Tell(report, IsolatedOutcome::kFailed, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return WIFEXITED(status) && WEXITSTATUS(status) == isolated::kExitNoMemory ? kCodecNoMemory : kCodecBadData;
    }

    // The helper is gone; the answer is ours alone once it can no longer shrink or grow.
    Tell(report, IsolatedOutcome::kBadAnswer, 0);
    if (::fcntl(answer.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return kCodecBadData;
    struct stat info{};
    if (::fstat(answer.fd, &info) != 0 || info.st_size < kAnswerHeaderBytes || info.st_size > kMostAnswerBytes)
        return kCodecBadData;
    Answer head;
    if (::pread(answer.fd, &head, sizeof head, 0) != ssize_t(sizeof head) || head.magic != kAnswerMagic)
        return kCodecBadData;
    Tell(report, IsolatedOutcome::kAnswered, 0);
    const bool within = ChargeHelperWork(head);
    if (head.result != kCodecOk) return KnownResult(head.result) ? head.result : kCodecBadData;
    if (!within) return kCodecBadData;

    const auto format = PixelFormat(head.format);
    const bool formatOk = format == PixelFormat::kArgb32 || (format == PixelFormat::kGrey16 && want == format);
    const int64_t bytes = formatOk ? int64_t(w) * h * BytesPerPixel(format) : -1;
    if (!formatOk || head.width != w || head.height != h || info.st_size != kAnswerHeaderBytes + bytes) {
        Tell(report, IsolatedOutcome::kBadAnswer, 0);
        return kCodecBadData;
    }
    // One copy, straight into the rows the picture keeps.
    uint8_t* rows = RowsFor(out, w, h, format, bytes);
    if (!rows) {
        Reset(out);
        return kCodecNoMemory;
    }
    if (!ReadAllAt(answer.fd, rows, bytes, kAnswerHeaderBytes)) {
        Reset(out);
        Tell(report, IsolatedOutcome::kBadAnswer, 0);
        return kCodecBadData;
    }
    out.width = w;
    out.height = h;
    out.format = format;
    out.dpiX = head.dpiX;
    out.dpiY = head.dpiY;
    return kCodecOk;
}

} // namespace platform
