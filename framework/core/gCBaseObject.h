#pragma once
// The root of every framework and application class. It holds nothing; it routes heap objects
// through the allocation hooks, so an object that cannot be allocated comes back as null from new.
#include <cstddef>

#include "framework/core/gAlloc.h"

class gCBaseObject {
public:
    static void* operator new(size_t bytes) noexcept { return gAlloc(bytes); }
    static void* operator new[](size_t bytes) noexcept { return gAlloc(bytes); }
    static void operator delete(void* block) noexcept
    {
        if (block) gFree(block);
    }
    static void operator delete[](void* block) noexcept
    {
        if (block) gFree(block);
    }
    // Placement forms stay usable for objects built inside blocks the caller owns.
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // The body of every empty operation.
    static void Nothing() {}
};
