#include "framework/platform/IsolatedDecoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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
#include <cstring>
#include <new>
#include <vector>

#include "framework/platform/DecodeBudget.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define TINTORA_WALL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTORA_WALL_SANITIZED 1
#endif
#endif

namespace platform {

namespace {

constexpr int kInputDescriptor = 3;
constexpr int kAnswerDescriptor = 4;
constexpr int64_t kMiB = int64_t(1) << 20;
// What the helper holds besides the picture and the file: its libraries, libtiff's directory and
// strip buffers, a codec's working rows. libtiff's single allocations stop at 256 MiB.
constexpr int64_t kWorkingBytes = 576 * kMiB;
// The largest file handed over: a picture of kCodecMaxPixels in 16-bit samples with alpha, with room.
constexpr int64_t kMostInputBytes = int64_t(2) << 30;
// The largest answer a helper may write: the largest picture the decoders make.
constexpr int64_t kMostAnswerBytes = IsolatedDecoder::kAnswerHeaderBytes + kCodecMaxPixels * 4;

#ifdef TINTORA_WALL_SANITIZED
// Sanitizer builds run several times slower.
constexpr int32_t kSlowdown = 4;
#else
constexpr int32_t kSlowdown = 1;
#endif

struct Answer {
    uint32_t magic = 0;
    int32_t result = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t dpiX = 0;
    int32_t dpiY = 0;
    int32_t spent = 0;
    int64_t work = 0;
    uint8_t reserved[24] = {};
};
static_assert(sizeof(Answer) == IsolatedDecoder::kAnswerHeaderBytes, "the answer header is 64 bytes");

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

// A mapping undone when the scope ends.
struct Mapping {
    void* at = MAP_FAILED;
    size_t bytes = 0;
    ~Mapping() { Reset(); }
    void Reset()
    {
        if (at != MAP_FAILED && bytes > 0) ::munmap(at, bytes);
        at = MAP_FAILED;
        bytes = 0;
    }
    bool Map(int fd, size_t n, int protection, int flags)
    {
        Reset();
        if (n == 0) return false;
        at = ::mmap(nullptr, n, protection, flags, fd, 0);
        if (at == MAP_FAILED) return false;
        bytes = n;
        return true;
    }
    uint8_t* Bytes() const { return static_cast<uint8_t*>(at); }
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

// The bytes from the stream's position to its end, in a new memfd: 0, or the codec result.
int32_t CopyToMemfd(CodecStream& stream, Descriptor& memfd)
{
    memfd.fd = static_cast<int>(::memfd_create("tintora-picture", MFD_CLOEXEC));
    if (memfd.fd < 0) return kCodecNoMemory;
    const int64_t at = stream.Tell();
    const int64_t length = stream.Length();
    if (at >= 0 && length >= 0) {
        const int64_t n = std::max<int64_t>(length - at, 0);
        if (n > kMostInputBytes) return kCodecTooLarge;
        if (n == 0) return kCodecOk;
        if (::ftruncate(memfd.fd, off_t(n)) != 0) return kCodecNoMemory;
        Mapping map;
        if (!map.Map(memfd.fd, size_t(n), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE)) return kCodecNoMemory;
        return stream.Read(map.Bytes(), n) == n ? kCodecOk : kCodecReadWriteFailed;
    }
    // A stream of unknown length is read to its end a piece at a time.
    std::vector<uint8_t> piece(size_t(1) << 20);
    int64_t total = 0;
    for (;;) {
        const int64_t got = stream.Read(piece.data(), int64_t(piece.size()));
        if (got < 0) return kCodecReadWriteFailed;
        if (got == 0) return kCodecOk;
        total += got;
        if (total > kMostInputBytes) return kCodecTooLarge;
        for (int64_t done = 0; done < got;) {
            const ssize_t wrote = ::write(memfd.fd, piece.data() + done, size_t(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return kCodecNoMemory;
            done += wrote;
        }
    }
}

// The helper's environment: the program's, and in sanitizer builds, where the address space cannot
// be limited (the sanitizer reserves terabytes of shadow), the allocator's own limits.
std::vector<std::string> HelperEnvironment(const IsolatedDecodeLimits& limits)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
#ifdef TINTORA_WALL_SANITIZED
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

// Starts the helper with the picture as descriptor 3 and the answer as 4, in a process group of its
// own: 0 and its pid, or the errno of the failed start.
int Spawn(const std::string& path, const std::vector<std::string>& arguments, const std::vector<std::string>& env,
          int input, int answer, pid_t* pid)
{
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
    // dup2 onto a descriptor clears its close-on-exec flag, even where it is the same number.
    rc = rc ? rc : posix_spawn_file_actions_adddup2(&actions, input, kInputDescriptor);
    rc = rc ? rc : posix_spawn_file_actions_adddup2(&actions, answer, kAnswerDescriptor);
    rc = rc ? rc : posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    rc = rc ? rc : posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // What a helper says of a picture (a sanitizer's report, a library's complaint) is no news to
    // the program, which refuses the picture in its own words.
    rc = rc ? rc : posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Its own process group, so that whatever it starts goes with it; the signals its limits raise
    // and a crash have their default actions whatever the program set for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS, SIGABRT, SIGPIPE, SIGTERM}) sigaddset(&defaults, s);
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

// Waits for the helper until the deadline, kills it (and its group) there, and reaps it. True when
// the deadline killed it; status receives the wait status.
bool AwaitHelper(pid_t pid, int32_t deadlineMs, int* status)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(deadlineMs, 1));
    Descriptor watch(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    bool expired = false;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            expired = true;
            break;
        }
        if (watch.fd >= 0) {
            pollfd ended{watch.fd, POLLIN, 0};
            const int n = ::poll(&ended, 1, int(std::min<int64_t>(left, 1 << 30)));
            if (n > 0) break;
            if (n < 0 && errno != EINTR) {
                ::close(watch.fd);
                watch.fd = -1;
            }
            continue;
        }
        // Kernels without process descriptors: look every few milliseconds, leaving it unreaped.
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        (void)::poll(nullptr, 0, int(std::min<int64_t>(left, 2)));
    }
    if (expired) (void)::kill(pid, SIGKILL);
    // Unreaped, the helper still holds its group's id: nothing it left running outlives it.
    (void)::kill(-pid, SIGKILL);
    for (;;) {
        const pid_t ended = ::waitpid(pid, status, 0);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) {
            *status = 0;
            break;
        }
    }
    return expired;
}

void Tell(IsolatedDecodeReport* report, IsolatedOutcome outcome, int exitCode = -1, int signal = 0)
{
    if (!report) return;
    report->outcome = outcome;
    report->exitCode = exitCode;
    report->signal = signal;
}

int64_t BudgetLeft()
{
    const DecodeBudget* budget = DecodeBudget::Current();
    return budget ? budget->Left() : kDefaultDecodeWork;
}

// Charges what the helper reports to the budgets open here, as its own charges would have been: a
// budget it found spent leaves the caller's spent too. False when a budget here is spent.
bool ChargeHelperWork(const Answer& answer)
{
    const bool within = ChargeDecodeWork(std::max<int64_t>(answer.work, 0));
    if (answer.spent) {
        (void)ChargeDecodeWork(BudgetLeft() + 1);
        return false;
    }
    return within;
}

int64_t ParseNumber(const char* text)
{
    if (!text || !*text) return -1;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0) return -1;
    return int64_t(v);
}

bool Limit(int resource, int64_t soft, int64_t hard)
{
    const rlimit limit{rlim_t(soft), rlim_t(hard)};
    return ::setrlimit(resource, &limit) == 0;
}

} // namespace

IsolatedDecoder::IsolatedDecoder(std::string helperPath) : helperPath_(std::move(helperPath)) {}

IsolatedDecodeLimits IsolatedDecoder::LimitsFor(int64_t inputBytes, int64_t width, int64_t height)
{
    const int64_t pixels = std::clamp<int64_t>(width, 0, kCodecMaxPixels) * std::clamp<int64_t>(height, 0, kCodecMaxPixels);
    const int64_t picture = std::min(pixels, kCodecMaxPixels) * 4;
    IsolatedDecodeLimits limits;
    limits.memoryBytes = kWorkingBytes + std::clamp<int64_t>(inputBytes, 0, kMostInputBytes) + picture + kAnswerHeaderBytes;
    // A sound picture decodes at well over 16 megapixels a second; two seconds cover the start.
    limits.cpuSeconds = int32_t((2 + std::min(pixels, kCodecMaxPixels) / (int64_t(16) << 20)) * kSlowdown);
    // The machine may be busy with other work: twice the CPU time, and a little.
    limits.deadlineMs = (limits.cpuSeconds * 2 + 2) * 1000;
    return limits;
}

int32_t IsolatedDecoder::Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                IsolatedDecodeReport* report) const
{
    const int64_t at = stream.Tell();
    int32_t w = 0, h = 0;
    int32_t rc = ImageCodecs::Real().ReadSize(stream, &w, &h);
    const int64_t length = stream.Length();
    if (rc != kCodecOk) {
        Reset(out);
        Tell(report, IsolatedOutcome::kNotDecoded);
        return rc;
    }
    return Decode(stream, want, out, LimitsFor(at >= 0 && length >= 0 ? length - at : kMostInputBytes, w, h), report);
}

int32_t IsolatedDecoder::Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                const IsolatedDecodeLimits& limits, IsolatedDecodeReport* report) const
{
    Reset(out);
    Tell(report, IsolatedOutcome::kNotDecoded);
    // No decode where the header cannot be read: its sides are what the answer must have.
    int32_t w = 0, h = 0;
    if (int32_t rc = ImageCodecs::Real().ReadSize(stream, &w, &h)) return rc;
    if (int64_t(w) * h > kCodecMaxPixels) return kCodecTooLarge;

    Descriptor input;
    if (int32_t rc = CopyToMemfd(stream, input)) return rc;
    Descriptor answer(static_cast<int>(::memfd_create("tintora-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (answer.fd < 0) return kCodecNoMemory;

    const std::vector<std::string> arguments = {helperPath_, std::to_string(int32_t(want)),
                                                std::to_string(BudgetLeft()), std::to_string(limits.memoryBytes),
                                                std::to_string(limits.cpuSeconds)};
    pid_t pid = 0;
    if (Spawn(helperPath_, arguments, HelperEnvironment(limits), input.fd, answer.fd, &pid) != 0) {
        Tell(report, IsolatedOutcome::kCannotStart);
        return kCodecReadWriteFailed;
    }
    int status = 0;
    const bool expired = AwaitHelper(pid, limits.deadlineMs, &status);
    if (expired) {
        Tell(report, IsolatedOutcome::kDeadline, -1, SIGKILL);
        return kCodecBadData;
    }
    if (WIFSIGNALED(status)) {
        Tell(report, IsolatedOutcome::kStopped, -1, WTERMSIG(status));
        return kCodecBadData;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Tell(report, IsolatedOutcome::kFailed, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return kCodecBadData;
    }

    // The helper is gone; the answer is ours alone once it can no longer shrink or grow.
    Tell(report, IsolatedOutcome::kBadAnswer, 0);
    if (::fcntl(answer.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) return kCodecBadData;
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
    Mapping map;
    if (!map.Map(answer.fd, size_t(info.st_size), PROT_READ, MAP_SHARED | MAP_POPULATE)) return kCodecNoMemory;
    uint8_t* rows = nullptr;
    if (out.destination) {
        out.external = out.destination(w, h, format);
        rows = out.external;
    } else {
        try {
            out.pixels.resize(size_t(bytes));
            rows = out.pixels.data();
        } catch (const std::bad_alloc&) {
            rows = nullptr;
        }
    }
    if (!rows) {
        Reset(out);
        return kCodecNoMemory;
    }
    std::memcpy(rows, map.Bytes() + kAnswerHeaderBytes, size_t(bytes));
    out.width = w;
    out.height = h;
    out.format = format;
    out.dpiX = head.dpiX;
    out.dpiY = head.dpiY;
    return kCodecOk;
}

int IsolatedDecoder::ServeChild(int argc, char** argv, const std::function<void()>& afterLimits)
{
    if (argc != 5) return 2;
    const int64_t want = ParseNumber(argv[1]);
    const int64_t work = ParseNumber(argv[2]);
    const int64_t memory = ParseNumber(argv[3]);
    const int64_t cpu = ParseNumber(argv[4]);
    if (want < 0 || work < 0 || memory <= 0 || cpu <= 0) return 2;

    // Limits first, before a byte of the picture is looked at; without them there is no decode.
    // The helper also ends with the program that started it.
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    bool limited = Limit(RLIMIT_CORE, 0, 0) && Limit(RLIMIT_CPU, cpu, cpu + 1) &&
                   Limit(RLIMIT_FSIZE, kMostAnswerBytes, kMostAnswerBytes);
#ifndef TINTORA_WALL_SANITIZED
    limited = limited && Limit(RLIMIT_AS, memory, memory);
#endif
    if (!limited) return 3;
    if (afterLimits) afterLimits();

    struct stat info{};
    if (::fstat(kInputDescriptor, &info) != 0) return 4;
    Mapping input;
    if (info.st_size > 0 && !input.Map(kInputDescriptor, size_t(info.st_size), PROT_READ, MAP_PRIVATE)) return 5;
    MemoryCodecStream stream(info.st_size > 0 ? input.Bytes() : nullptr, info.st_size);

    Mapping rows;
    CodecImage out;
    out.destination = [&rows](int32_t w, int32_t h, PixelFormat format) -> uint8_t* {
        const int64_t bytes = kAnswerHeaderBytes + int64_t(w) * h * BytesPerPixel(format);
        if (bytes > kMostAnswerBytes || ::ftruncate(kAnswerDescriptor, off_t(bytes)) != 0) return nullptr;
        if (!rows.Map(kAnswerDescriptor, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE)) return nullptr;
        return rows.Bytes() + kAnswerHeaderBytes;
    };

    Answer answer;
    answer.magic = kAnswerMagic;
    {
        DecodeBudget budget(work);
        const int64_t before = CodecDecodeWork();
        CodecId format;
        const ImageCodecInfo* tiff = BuiltinImageCodecs::ByDescription("TIFF");
        if (tiff && ImageCodecs::Real().Identify(stream, &format) && format == tiff->formatId)
            answer.result = ImageCodecs::Real().Decode(stream, PixelFormat(want), out);
        else
            answer.result = kCodecBadData;
        answer.work = CodecDecodeWork() - before;
        answer.spent = budget.Spent() ? 1 : 0;
    }
    if (answer.result == kCodecOk) {
        answer.width = out.width;
        answer.height = out.height;
        answer.format = int32_t(out.format);
        answer.dpiX = out.dpiX;
        answer.dpiY = out.dpiY;
        if (!out.external) answer.result = kCodecBadData; // the rows went elsewhere: no answer of pixels
    }
    rows.Reset();
    if (answer.result != kCodecOk && ::ftruncate(kAnswerDescriptor, kAnswerHeaderBytes) != 0) return 6;
    if (::pwrite(kAnswerDescriptor, &answer, sizeof answer, 0) != ssize_t(sizeof answer)) return 6;
    return 0;
}

} // namespace platform
