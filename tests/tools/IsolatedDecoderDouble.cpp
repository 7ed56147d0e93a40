// A stand-in for the TIFF helper (IsolatedDecoder.h): the helper's own code (its checks, limits,
// sandbox, decode and answer), made to misbehave as TINTORA_DOUBLE_MODE asks, so that the tests see
// each limit, each rule of the sandbox and each failure end a helper through the program's real road.
// Before the sandbox (where it may still start processes and open files):
//   descriptors  exits 90 when it holds a descriptor past its five
//   grandchild   starts a process that stays in its group and waits for ever
//   escape       starts a process that leaves its group (setsid), keeps the answer's descriptor and,
//                on SIGUSR1, tries to cut the answer short: exits 0 when that is refused, 1 when not
//   progress     says 4321 of work done in its answer, waits 1.5 s, then decodes as the helper does
// In the sandbox:
//   crash        ends on a trap
//   hang         waits for ever, using no CPU (only the deadline ends it)
//   spin         spins for ever (its CPU limit ends it)
//   allocate     takes and touches 512 MiB before it decodes (its memory limit ends it: exit 86)
//   grow         makes its answer larger than any answer may be (its file-size limit ends it)
//   open         creates a file;  start  starts a process;  exec  runs another program
//   shrink       decodes, then cuts its answer short
// With TINTORA_DOUBLE_NOTE naming a file, it writes there, before the sandbox, its process id and
// that of the process it started (0 when none).
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/platform/IsolatedDecoder.h"

namespace {

// Waits for ever without using the processor, by a call the sandbox allows.
[[noreturn]] void WaitForEver()
{
    int word = 0;
    for (;;) (void)::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

void Note(pid_t started)
{
    const char* path = std::getenv("TINTORA_DOUBLE_NOTE");
    if (!path) return;
    const std::string text = std::to_string(::getpid()) + " " + std::to_string(started) + "\n";
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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

} // namespace

int main(int argc, char** argv)
{
    const char* chosen = std::getenv("TINTORA_DOUBLE_MODE");
    const std::string mode = chosen ? chosen : "";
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
        Note(started);
    };
    const auto inSandbox = [&] {
        if (mode == "crash") __builtin_trap();
        if (mode == "hang") WaitForEver();
        if (mode == "spin") {
            volatile unsigned long turns = 0;
            for (;;) turns = turns + 1;
        }
        if (mode == "allocate") {
            constexpr size_t kPiece = size_t(16) << 20;
            for (int i = 0; i < 32; ++i) {
                void* piece = std::malloc(kPiece);
                if (!piece) ::_exit(86);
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
    };
    const int rc = platform::IsolatedDecoder::ServeChild(argc, argv, beforeSandbox, inSandbox);
    if (mode == "shrink" && rc == 0 && ::ftruncate(4, platform::IsolatedDecoder::kAnswerHeaderBytes + 16) != 0) return 7;
    for (void* piece : held) std::free(piece);
    return rc;
}
