#pragma once
// An address-space limit for the child process of a death test: what the process uses now, and room
// for extraBytes more. (Not for sanitizer builds: their shadow memory needs more than any such limit.)
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace testsupport {

// The size of this process's address space in use.
inline int64_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    statm >> pages;
    return pages * int64_t(sysconf(_SC_PAGESIZE));
}

// False when the limit could not be set.
inline bool LimitAddressSpace(int64_t extraBytes)
{
    const rlim_t cap = rlim_t(AddressSpaceInUse() + extraBytes);
    const rlimit limit{cap, cap};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace testsupport
