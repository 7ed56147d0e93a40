// The helper's side of IsolatedDecoder: its checks, limits and sandbox, the decode and the answer.
#include <fcntl.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"
#include "framework/platform/IsolatedDecoderInternal.h"
#include "framework/platform/ProcessLimits.h"
#include "framework/platform/SanitizerBuild.h"

namespace platform {

namespace {

using isolated::Answer;
using isolated::kAnswerDescriptor;
using isolated::kInputDescriptor;
using isolated::kMostAnswerBytes;

// Exit codes of a helper that does not decode.
enum : int {
    kBadArguments = 2,
    kNoLimits = 3,
    kNoInput = 4,
    kNoAnswer = 6,
    kOrphan = 7,
    kNoSandbox = 8,
};

// The picture read from descriptor 3 at its offset, with pread alone: the descriptor's own position
// is left as it is.
class DescriptorStream : public CodecStream {
public:
    DescriptorStream(int fd, int64_t origin, int64_t length) : fd_(fd), origin_(origin), length_(length) {}
    int64_t Read(void* destination, int64_t n) override
    {
        const int64_t take = std::clamp<int64_t>(length_ - position_, 0, n);
        auto* bytes = static_cast<uint8_t*>(destination);
        int64_t done = 0;
        while (done < take) {
            const ssize_t got = ::pread(fd_, bytes + done, size_t(std::min<int64_t>(take - done, int64_t(1) << 30)),
                                        off_t(origin_ + position_ + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return -1;
            if (got == 0) break;
            done += got;
        }
        position_ += done;
        return done;
    }
    bool Write(const void*, int64_t) override { return false; }
    bool Seek(int64_t position) override
    {
        if (position < 0 || position > length_) return false;
        position_ = position;
        return true;
    }
    int64_t Tell() override { return position_; }
    int64_t Length() override { return length_; }

private:
    int fd_;
    int64_t origin_;
    int64_t length_;
    int64_t position_ = 0;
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
    bool Map(int fd, size_t n)
    {
        Reset();
        if (n == 0) return false;
        at = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (at == MAP_FAILED) return false;
        bytes = n;
        return true;
    }
    uint8_t* Bytes() const { return static_cast<uint8_t*>(at); }
};

int64_t ParseNumber(const char* text)
{
    if (!text || !*text) return -1;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0) return -1;
    return int64_t(v);
}

// Closes every descriptor past the helper's five, whatever started it: one left open would stay
// readable and writable inside the sandbox.
bool CloseInherited()
{
    if (::syscall(SYS_close_range, unsigned(kAnswerDescriptor + 1), ~0u, 0u) == 0) return true;
    // Kernels without close_range: each descriptor the process may hold.
    rlimit held{};
    if (::getrlimit(RLIMIT_NOFILE, &held) != 0) return false;
    const rlim_t most = std::min<rlim_t>(held.rlim_cur, rlim_t(1) << 20);
    for (rlim_t fd = kAnswerDescriptor + 1; fd < most; ++fd) (void)::close(int(fd));
    return true;
}

// From here on the helper may only work on the memory it has and the descriptors it holds: read its
// input, write and resize its answer, learn a descriptor's size (fstat, never by a path), map memory
// (never executable), learn the machine's memory (sysinfo: the C library's sort asks it), end. Any
// other call (open, stat of a path, socket, fork, clone, exec, a signal to another process) ends it
// with SIGSYS. Every thread is bound, and nothing it runs can gain rights: no_new_privs is set here,
// in this one place, whoever runs the helper.
bool EnterSandbox()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter) return false;
    bool ok = ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    ok = ok && ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 0) == 0;
    const auto allow = [&](int call) { ok = ok && ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0; };
    for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(write), SCMP_SYS(pwrite64), SCMP_SYS(lseek),
                     SCMP_SYS(fstat), SCMP_SYS(ftruncate), SCMP_SYS(close), SCMP_SYS(munmap), SCMP_SYS(mremap),
                     SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(futex), SCMP_SYS(exit), SCMP_SYS(exit_group),
                     SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(getpid), SCMP_SYS(gettid),
                     SCMP_SYS(clock_gettime), SCMP_SYS(getrandom), SCMP_SYS(sysinfo)})
        allow(call);
    // Memory that never executes.
    for (int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
        ok = ok && ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) == 0;
    // abort() signals the helper itself, and nobody else.
    ok = ok && ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                                  SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(::getpid()))) == 0;
#ifdef TINTORA_ADDRESS_SANITIZER
    // The sanitizer's runtime: its thread that watches the resident size may first run only now
    // (rseq, set_robust_list), then reads /proc/self/statm (open, read-only) and sleeps (nanosleep,
    // clock_nanosleep); its checks of memory write to a pipe of their own (pipe2); its reports name
    // the caller (readlink, sched_yield, sigaltstack, rt_sigaction, prctl). Files opened read-only only.
    for (int call : {SCMP_SYS(rseq), SCMP_SYS(set_robust_list), SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep),
                     SCMP_SYS(sched_yield), SCMP_SYS(sigaltstack), SCMP_SYS(rt_sigaction), SCMP_SYS(prctl),
                     SCMP_SYS(readlink), SCMP_SYS(getppid), SCMP_SYS(pipe2)})
        allow(call);
    ok = ok && ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(open), 1,
                                  SCMP_A1(SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT, O_RDONLY)) == 0;
    ok = ok && ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                                  SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT, O_RDONLY)) == 0;
#endif
    ok = ok && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return ok;
}

// Decodes the TIFF in descriptor 3 from origin on into pixels of the format want, under a budget of
// work, and answers in descriptor 4: the exit code.
int DecodeAndAnswer(int64_t want, int64_t work, int64_t origin)
{
    // The input's length by its end (pread leaves the position alone).
    const off_t length = ::lseek(kInputDescriptor, 0, SEEK_END);
    if (length < 0 || int64_t(length) < origin) return kNoInput;
    DescriptorStream stream(kInputDescriptor, origin, int64_t(length) - origin);

    Mapping rows;
    CodecImage out;
    out.destination = [&rows](int32_t w, int32_t h, PixelFormat format) -> uint8_t* {
        const int64_t bytes = IsolatedDecoder::kAnswerHeaderBytes + int64_t(w) * h * BytesPerPixel(format);
        if (bytes > kMostAnswerBytes || ::ftruncate(kAnswerDescriptor, off_t(bytes)) != 0) return nullptr;
        if (!rows.Map(kAnswerDescriptor, size_t(bytes))) return nullptr;
        return rows.Bytes() + IsolatedDecoder::kAnswerHeaderBytes;
    };

    Answer answer;
    answer.magic = IsolatedDecoder::kAnswerMagic;
    {
        DecodeBudget budget(work);
        int64_t told = 0;
        const DecodeWatch progress([&told](int64_t taken) {
            if (taken - told < isolated::kProgressStep) return;
            told = taken;
            (void)!::pwrite(kAnswerDescriptor, &taken, sizeof taken, isolated::kProgressOffset);
        });
        const int64_t before = CodecDecodeWork();
        uint8_t head[4] = {};
        answer.result = kCodecBadData;
        // The libraries' allocations that the limit refused leave their mark: a decode that failed
        // after one ran out of memory, whatever the library said of it.
        errno = 0;
        try {
            if (codecs::ReadHeaderAt(stream, 0, head, sizeof head) == kCodecOk &&
                codecs::IdentifyBytes(head, sizeof head) == codecs::kTiff && stream.Seek(0))
                answer.result = codecs::DecodeTiff(stream, PixelFormat(want), out);
        } catch (const std::bad_alloc&) {
            answer.result = kCodecNoMemory;
        }
        if (answer.result == kCodecBadData && errno == ENOMEM) answer.result = kCodecNoMemory;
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
    if (answer.result != kCodecOk && ::ftruncate(kAnswerDescriptor, IsolatedDecoder::kAnswerHeaderBytes) != 0) return kNoAnswer;
    if (::pwrite(kAnswerDescriptor, &answer, sizeof answer, 0) != ssize_t(sizeof answer)) return kNoAnswer;
    return 0;
}

} // namespace

int IsolatedDecoder::ServeChild(int argc, char** argv, const std::function<void()>& beforeSandbox,
                                const std::function<void()>& inSandbox)
{
    if (!CloseInherited()) return kNoSandbox;
    if (argc != isolated::kArgumentCount) return kBadArguments;
    const int64_t want = ParseNumber(argv[1]);
    const int64_t work = ParseNumber(argv[2]);
    const int64_t memory = ParseNumber(argv[3]);
    const int64_t cpu = ParseNumber(argv[4]);
    const int64_t parent = ParseNumber(argv[5]);
    const int64_t origin = ParseNumber(argv[6]);
    if (want < 0 || work < 0 || memory <= 0 || cpu <= 0 || cpu > INT32_MAX || parent <= 0 || origin < 0)
        return kBadArguments;

    // The helper ends with the program that started it; a program that ended before this was set
    // left a parent of another id, and the helper goes at once.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || int64_t(::getppid()) != parent) return kOrphan;
    // Limits first, before a byte of the picture is looked at; without them there is no decode.
    ProcessLimits limits;
    limits.addressSpaceBytes = memory;
    limits.cpuSeconds = int32_t(cpu);
    limits.fileBytes = kMostAnswerBytes;
    if (!HoldProcessToLimits(limits)) return kNoLimits;
    if (beforeSandbox) beforeSandbox();
    if (!EnterSandbox()) return kNoSandbox;
    if (inSandbox) inSandbox();

    // Memory the helper's own code could not have (the decoders answer for theirs) ends it with the
    // exit code that says so.
    try {
        return DecodeAndAnswer(want, work, origin);
    } catch (const std::bad_alloc&) {
        return isolated::kExitNoMemory;
    }
}

} // namespace platform
