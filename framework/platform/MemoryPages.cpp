#include "framework/platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {
// Linux 5.14 and later; older kernels refuse it and the pages come on first touch.
constexpr int kPopulateWrite = 23;
} // namespace

void PrepareForWriting(void* block, size_t bytes)
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    if (!block || end <= start) return;
#ifdef MADV_POPULATE_WRITE
    (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)madvise(reinterpret_cast<void*>(start), end - start, kPopulateWrite);
#endif
}

} // namespace platform
