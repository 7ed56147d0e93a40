#pragma once
// The allocation hooks: every block of framework memory is obtained, resized and released through
// these three replaceable functions. The defaults never fail a request for 0 bytes (it becomes 1) and
// never free on a reallocation to 0.
#include <cstddef>

using gAllocFn = void* (*)(size_t bytes);
using gReallocFn = void* (*)(void* block, size_t bytes); // null block allocates; on failure the old block stays
using gFreeFn = void (*)(void* block);

extern gAllocFn gAllocHook;
extern gReallocFn gReallocHook;
extern gFreeFn gFreeHook;

void* gDefaultAlloc(size_t bytes);
void* gDefaultRealloc(void* block, size_t bytes);
void gDefaultFree(void* block);

inline void* gAlloc(size_t bytes) { return gAllocHook(bytes); }
inline void* gRealloc(void* block, size_t bytes) { return gReallocHook(block, bytes); }
inline void gFree(void* block) { gFreeHook(block); }
// A block of zero bytes, released with gFree. Under the default hooks it comes from calloc, so memory
// the system hands out zeroed is not cleared a second time; replaced hooks allocate and clear.
void* gAllocZeroed(size_t bytes);

// Installs a set of hooks for the life of a scope (tests use it to make allocations fail).
class gCScopedAllocHooks {
public:
    gCScopedAllocHooks(gAllocFn alloc, gReallocFn realloc, gFreeFn free)
        : alloc_(gAllocHook), realloc_(gReallocHook), free_(gFreeHook)
    {
        gAllocHook = alloc;
        gReallocHook = realloc;
        gFreeHook = free;
    }
    ~gCScopedAllocHooks()
    {
        gAllocHook = alloc_;
        gReallocHook = realloc_;
        gFreeHook = free_;
    }
    gCScopedAllocHooks(const gCScopedAllocHooks&) = delete;
    gCScopedAllocHooks& operator=(const gCScopedAllocHooks&) = delete;

private:
    gAllocFn alloc_ = nullptr;
    gReallocFn realloc_ = nullptr;
    gFreeFn free_ = nullptr;
};
