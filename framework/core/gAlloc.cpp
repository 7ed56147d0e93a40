/*
 * Defines the default hooks over the C allocator and the hook variables, which start as those
 * defaults; gAllocZeroed clears its block through whichever alloc hook is installed.
 */
#include "framework/core/gAlloc.h"

#include <cstdlib>
#include <cstring>

void* gDefaultAlloc(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void* gDefaultRealloc(void* block, size_t bytes) { return std::realloc(block, bytes == 0 ? 1 : bytes); }

void gDefaultFree(void* block) { std::free(block); }

gAllocFn gAllocHook = gDefaultAlloc;
gReallocFn gReallocHook = gDefaultRealloc;
gFreeFn gFreeHook = gDefaultFree;

void* gAllocZeroed(size_t bytes)
{
    // Calloc may stand in only under the default hook, whose blocks gFree releases with free.
    if (gAllocHook == gDefaultAlloc) return std::calloc(bytes == 0 ? 1 : bytes, 1);
    void* block = gAllocHook(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}
