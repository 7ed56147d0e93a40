#include "framework/core/gAlloc.h"

#include <cstdlib>

void* gDefaultAlloc(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void* gDefaultRealloc(void* block, size_t bytes) { return std::realloc(block, bytes == 0 ? 1 : bytes); }

void gDefaultFree(void* block) { std::free(block); }

gAllocFn gAllocHook = gDefaultAlloc;
gReallocFn gReallocHook = gDefaultRealloc;
gFreeFn gFreeHook = gDefaultFree;
