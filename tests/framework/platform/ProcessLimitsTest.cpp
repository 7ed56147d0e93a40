// A process holding itself to hard limits: each limit refuses or ends what would pass it. Every case
// runs in a child of the test, which the limits then bind for the rest of its short life.
#include "framework/platform/ProcessLimits.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>

#include <gtest/gtest.h>

namespace {

// What a child tells by its exit code.
constexpr int kHeld = 0;    // the limit refused what would pass it
constexpr int kNotHeld = 3; // the child went on where the limit should have stopped it
constexpr int kNotSet = 4;  // HoldProcessToLimits failed

// Runs body in a child that holds itself to the limits first, with core dumps allowed as far as the
// system lets it (so that turning them off shows); the child's wait status.
int InChild(const platform::ProcessLimits& limits, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit core{};
        if (::getrlimit(RLIMIT_CORE, &core) == 0) {
            core.rlim_cur = core.rlim_max;
            (void)::setrlimit(RLIMIT_CORE, &core);
        }
        if (!platform::HoldProcessToLimits(limits)) ::_exit(kNotSet);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
int Signal(int status) { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

// A single block larger than the whole address space allowed cannot be had.
TEST(ProcessLimits, TheAddressSpaceLimitRefusesALargerBlock)
{
    if (!platform::AddressSpaceLimitAvailable()) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
    const int status = InChild({int64_t(256) << 20, 0, 0}, [] {
        // Never touched: without the limit the system hands it out at once.
        return std::malloc(size_t(512) << 20) ? kNotHeld : kHeld;
    });
    EXPECT_EQ(ExitCode(status), kHeld);
}

// Work that never ends is ended by the processor-time limit, a wait that never ends by the deadline,
// and neither leaves a core dump behind.
TEST(ProcessLimits, ProcessorTimeAndTheDeadlineEndTheProcessWithoutACoreDump)
{
    struct Case {
        const char* name;
        platform::ProcessLimits limits;
        std::function<int()> body;
        int signal;
    };
    const Case cases[] = {
        {"processor time", {0, 1, 0},
         [] {
             // Gives up after far more than the limit, should it not hold.
             volatile uint64_t spin = 0;
             while (std::clock() < 30 * CLOCKS_PER_SEC) ++spin;
             return kNotHeld;
         },
         SIGXCPU},
        {"deadline", {0, 0, 1},
         [] {
             for (int i = 0; i < 30; ++i) (void)::sleep(1);
             return kNotHeld;
         },
         SIGALRM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = InChild(c.limits, c.body);
        EXPECT_EQ(Signal(status), c.signal) << "exit code " << ExitCode(status);
        EXPECT_FALSE(WIFSIGNALED(status) && WCOREDUMP(status));
    }
    // No core dumps whatever the limits.
    const int status = InChild({}, [] {
        rlimit core{};
        return ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 && core.rlim_max == 0 ? kHeld : kNotHeld;
    });
    EXPECT_EQ(ExitCode(status), kHeld);
}

// A limit the process already holds lower stays lower: a soft limit set under an unlimited hard one
// is not raised to the one asked for, while the hard one comes down to it.
TEST(ProcessLimits, ALowerSoftLimitIsKept)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit lower{rlimit{5, RLIM_INFINITY}};
        if (::setrlimit(RLIMIT_CPU, &lower) != 0 || ::setrlimit(RLIMIT_FSIZE, &lower) != 0) ::_exit(kNotSet);
        if (!platform::HoldProcessToLimits({0, 100, 0, 1000})) ::_exit(kNotSet);
        rlimit cpu{}, file{};
        if (::getrlimit(RLIMIT_CPU, &cpu) != 0 || ::getrlimit(RLIMIT_FSIZE, &file) != 0) ::_exit(kNotSet);
        ::_exit(cpu.rlim_cur == 5 && cpu.rlim_max == 101 && file.rlim_cur == 5 && file.rlim_max == 1000 ? kHeld
                                                                                                          : kNotHeld);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_EQ(ExitCode(status), kHeld);
}

} // namespace
