#include "framework/platform/ProcessLimits.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "framework/platform/SanitizerBuild.h"

namespace platform {

namespace {

// Lowers a limit to soft and hard, never raising either above what the process holds already (a
// soft limit set lower under an unlimited hard one stays as it is). RLIM_INFINITY is the largest
// value, so the smaller of two is always the tighter.
bool Lower(int resource, rlim_t soft, rlim_t hard)
{
    rlimit now{};
    if (::getrlimit(resource, &now) != 0) return false;
    rlimit next{};
    next.rlim_max = std::min(hard, now.rlim_max);
    next.rlim_cur = std::min({soft, now.rlim_cur, next.rlim_max});
    return ::setrlimit(resource, &next) == 0;
}

} // namespace

bool AddressSpaceLimitAvailable()
{
#ifdef TINTORA_ADDRESS_SANITIZER
    return false;
#else
    return true;
#endif
}

bool HoldProcessToLimits(const ProcessLimits& limits)
{
    bool held = Lower(RLIMIT_CORE, 0, 0);
    if (limits.addressSpaceBytes > 0 && AddressSpaceLimitAvailable())
        held = Lower(RLIMIT_AS, rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)) && held;
    if (limits.cpuSeconds > 0) {
        // The soft limit sends SIGXCPU, whose default ends the process; the hard one a second later
        // kills it should the signal be caught.
        (void)std::signal(SIGXCPU, SIG_DFL);
        held = Lower(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1) && held;
    }
    if (limits.fileBytes > 0) {
        (void)std::signal(SIGXFSZ, SIG_DFL);
        held = Lower(RLIMIT_FSIZE, rlim_t(limits.fileBytes), rlim_t(limits.fileBytes)) && held;
    }
    if (limits.deadlineSeconds > 0) {
        (void)std::signal(SIGALRM, SIG_DFL);
        (void)::alarm(unsigned(limits.deadlineSeconds));
    }
    return held;
}

} // namespace platform
