// A stand-in for the TIFF helper (IsolatedDecoder.h): the helper's own code (its checks, limits,
// sandbox, decode and answer), made to misbehave as the name it is started by asks (the helper gets
// no environment), so that the tests see each limit, each rule of the sandbox and each failure end a
// helper through the program's real road. A test starts it through a link named after the mode, in a
// folder of the test's own; started by its own name, it is the helper.
// Before the sandbox (where it may still start processes and open files):
//   descriptors  exits 90 when it holds a descriptor past its five
//   grandchild   starts a process that stays in its group and waits for ever
//   escape       starts a process that leaves its group (setsid), keeps the answer's descriptor and,
//                on SIGUSR1, tries to cut the answer short: exits 0 when that is refused, 1 when not
//   progress     says 4321 of work done in its answer, waits 1.5 s, then decodes as the helper does
//   traced       waits until a tracer holds it (reading its own status meanwhile), then hangs in
//                the sandbox
// In the sandbox:
//   crash        ends on a trap
//   hang         waits for ever, using no CPU (only the deadline ends it)
//   spin         spins for ever (its CPU limit ends it)
//   allocate     takes and touches 512 MiB before it decodes (its memory limit ends it, with the
//                helper's exit code for memory run out)
//   grow         makes its answer larger than any answer may be (its file-size limit ends it)
//   open         creates a file;  start  starts a process;  exec  runs another program
//   shrink       decodes, then cuts its answer short
//   stop         stops itself (SIGSTOP), to be looked at from outside
//   slow         reads 4 KiB of its picture every 200 ms for 5 s (a slow share), then decodes
//   work-then-stop  reads as slow does for 2 s, then stops itself (SIGSTOP)
//   map-exec / protect-exec   asks for memory that executes (mmap, mprotect)
//   signal-other              signals the program (tgkill, signal 0)
//   stat-path                 asks the size of a file by its path (newfstatat with AT_EMPTY_PATH)
//   call-<name>               makes one of the calls the sanitizer build's runtime needs
// In a mode it writes, before the sandbox, its process id and that of the process it started (0 when
// none) into the file "note" beside the link.
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/platform/IsolatedDecoder.h"
#include "framework/platform/IsolatedDecoderInternal.h"

namespace {

// Waits for ever without using the processor, by a call the sandbox allows.
[[noreturn]] void WaitForEver()
{
    int word = 0;
    for (;;) (void)::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

// Waits ms milliseconds without using the processor, by a call the sandbox allows.
void Pause(int ms)
{
    int word = 0;
    const timespec wait{ms / 1000, long(ms % 1000) * 1000000};
    (void)::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, &wait, nullptr, 0);
}

// Reads 4 KiB of the picture every 200 ms, rounds times: a read from a slow share, steady.
void ReadSlowly(int rounds)
{
    char piece[4096];
    for (int i = 0; i < rounds; ++i) {
        (void)!::pread(3, piece, sizeof piece, 0);
        Pause(200);
    }
}

// Whether a tracer holds this process, by its status.
bool Traced()
{
    char status[4096] = {};
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, status, sizeof status - 1);
    ::close(fd);
    const char* tracer = got > 0 ? std::strstr(status, "TracerPid:") : nullptr;
    return tracer && std::atol(tracer + 10) != 0;
}

void Note(const std::string& path, pid_t started)
{
    const std::string text = std::to_string(::getpid()) + " " + std::to_string(started) + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

// The escaped process: leaves the group (and says so on ready), waits for SIGUSR1, then tries to
// shrink the answer it still holds.
[[noreturn]] void ShrinkOnRequest(int ready)
{
    (void)::setsid();
    (void)!::write(ready, "x", 1);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    int got = 0;
    (void)::sigwait(&usr1, &got);
    ::_exit(::ftruncate(4, platform::IsolatedDecoder::kAnswerHeaderBytes + 16) == 0 ? 1 : 0);
}

// The calls the sanitizer build's runtime makes inside the sandbox, each made once in a harmless way.
const std::map<std::string, std::function<void()>>& SanitizerCalls()
{
    static const std::map<std::string, std::function<void()>> calls = {
        {"rseq", [] { (void)::syscall(SYS_rseq, nullptr, 0, 0, 0); }},
        {"set_robust_list", [] { (void)::syscall(SYS_set_robust_list, nullptr, 0); }},
        {"nanosleep", [] {
             const timespec none{};
             (void)::syscall(SYS_nanosleep, &none, nullptr);
         }},
        {"clock_nanosleep", [] {
             const timespec none{};
             (void)::syscall(SYS_clock_nanosleep, CLOCK_MONOTONIC, 0, &none, nullptr);
         }},
        {"sched_yield", [] { (void)::syscall(SYS_sched_yield); }},
        {"sigaltstack", [] {
             stack_t old{};
             (void)::syscall(SYS_sigaltstack, nullptr, &old);
         }},
        {"rt_sigaction", [] {
             char old[64] = {};
             (void)::syscall(SYS_rt_sigaction, SIGUSR2, nullptr, old, 8);
         }},
        {"prctl", [] { (void)::syscall(SYS_prctl, PR_GET_DUMPABLE, 0, 0, 0, 0); }},
        {"readlink", [] {
             char target[256];
             (void)::syscall(SYS_readlink, "/proc/self/exe", target, sizeof target);
         }},
        {"getppid", [] { (void)::syscall(SYS_getppid); }},
        {"pipe2", [] {
             int ends[2];
             if (::syscall(SYS_pipe2, ends, O_CLOEXEC) == 0) ::close(ends[0]), ::close(ends[1]);
         }},
        {"open", [] {
             const long fd = ::syscall(SYS_open, "/dev/null", O_RDONLY | O_CLOEXEC);
             if (fd >= 0) ::close(int(fd));
         }},
        {"openat", [] {
             const long fd = ::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDONLY | O_CLOEXEC);
             if (fd >= 0) ::close(int(fd));
         }},
    };
    return calls;
}

} // namespace

int main(int argc, char** argv)
{
    // The mode is the name of the link it was started by; the note goes beside it.
    const std::string path = argc > 0 && argv[0] ? argv[0] : "";
    const size_t slash = path.rfind('/');
    std::string mode = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string note = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "note";
    if (mode == "tz-isolated-decoder-double") mode.clear();
    // The program it was started by, whom it tries to signal (argument 5 of the helper's).
    const pid_t program = argc > 5 ? pid_t(std::atol(argv[5])) : 0;
    std::vector<void*> held;
    const auto beforeSandbox = [&] {
        pid_t started = 0;
        if (mode == "descriptors")
            for (int fd = 5; fd < 1024; ++fd)
                if (::fcntl(fd, F_GETFD) >= 0) ::_exit(90);
        if (mode == "grandchild" && (started = ::fork()) == 0) WaitForEver();
        if (mode == "escape") {
            sigset_t usr1;
            sigemptyset(&usr1);
            sigaddset(&usr1, SIGUSR1);
            (void)::sigprocmask(SIG_BLOCK, &usr1, nullptr);
            int ready[2] = {-1, -1};
            if (::pipe2(ready, O_CLOEXEC) != 0) ::_exit(91);
            if ((started = ::fork()) == 0) ShrinkOnRequest(ready[1]);
            // Out of the group before the helper ends, or the group's end would take it too.
            char byte = 0;
            if (::read(ready[0], &byte, 1) != 1) ::_exit(91);
            ::close(ready[0]);
            ::close(ready[1]);
        }
        if (mode == "progress") {
            const int64_t done = 4321;
            if (::pwrite(4, &done, sizeof done, 32) != ssize_t(sizeof done)) ::_exit(92);
            ::usleep(1500 * 1000);
        }
        if (!mode.empty()) Note(note, started);
        if (mode == "traced")
            while (!Traced()) ::usleep(20 * 1000);
    };
    const auto inSandbox = [&] {
        if (mode == "crash") __builtin_trap();
        if (mode == "hang" || mode == "traced") WaitForEver();
        if (mode == "slow") ReadSlowly(25);
        if (mode == "work-then-stop") {
            ReadSlowly(10);
            (void)::raise(SIGSTOP);
        }
        if (mode == "spin") {
            volatile unsigned long turns = 0;
            for (;;) turns = turns + 1;
        }
        if (mode == "allocate") {
            constexpr size_t kPiece = size_t(16) << 20;
            for (int i = 0; i < 32; ++i) {
                void* piece = std::malloc(kPiece);
                if (!piece) ::_exit(platform::isolated::kExitNoMemory);
                std::memset(piece, 1, kPiece);
                held.push_back(piece);
            }
        }
        if (mode == "grow") (void)::ftruncate(4, off_t(platform::IsolatedDecoder::kAnswerHeaderBytes + platform::kCodecMaxPixels * 4 + 1));
        if (mode == "open") {
            const int fd = ::open("/tmp/tintora-double-was-here", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
        }
        if (mode == "start" && ::fork() == 0) ::_exit(0);
        if (mode == "exec") {
            char* const args[] = {const_cast<char*>("/bin/true"), nullptr};
            (void)::execv(args[0], args);
        }
        if (mode == "stop") (void)::raise(SIGSTOP);
        if (mode == "map-exec")
            (void)::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mode == "protect-exec") {
            void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page != MAP_FAILED) (void)::mprotect(page, 4096, PROT_READ | PROT_EXEC);
        }
        if (mode == "signal-other") (void)::syscall(SYS_tgkill, program, program, 0);
        if (mode == "stat-path") {
            struct stat info{};
            (void)::syscall(SYS_newfstatat, AT_FDCWD, "/etc/passwd", &info, AT_EMPTY_PATH);
        }
        if (mode.rfind("call-", 0) == 0) {
            const auto call = SanitizerCalls().find(mode.substr(5));
            if (call == SanitizerCalls().end()) ::_exit(93);
            call->second();
        }
    };
    const int rc = platform::IsolatedDecoder::ServeChild(argc, argv, beforeSandbox, inSandbox);
    if (mode == "shrink" && rc == 0 && ::ftruncate(4, platform::IsolatedDecoder::kAnswerHeaderBytes + 16) != 0) return 7;
    for (void* piece : held) std::free(piece);
    return rc;
}
