#pragma once
// CMemBlockT<T>: an owned, resizable block of count elements, optionally zero-filled on resize.
// CMemBlock is the byte block of memory streams; gCOSMemBlock is a view of memory it does not own
// (it can never grow, and it forgets the memory instead of releasing it).
#include <cstdint>
#include <cstring>

#include "framework/core/gAlloc.h"
#include "framework/core/gCBaseObject.h"

template <class T>
class CMemBlockT : public gCBaseObject {
public:
    CMemBlockT() = default;
    CMemBlockT(const CMemBlockT&) = delete;
    CMemBlockT& operator=(const CMemBlockT&) = delete;
    virtual ~CMemBlockT()
    {
        if (data) gFree(data);
    }

    // Resizes to n elements (0 releases). On failure the block is unchanged and the result false.
    // With zeroFill the whole block is cleared, old content included.
    virtual bool SetSize(int32_t n, bool zeroFill)
    {
        if (n < 0) return false;
        if (n == 0) {
            if (data) gFree(data);
            data = nullptr;
            count = 0;
            return true;
        }
        const size_t bytes = size_t(n) * sizeof(T);
        void* block = data ? gRealloc(data, bytes) : gAlloc(bytes);
        if (!block) return false;
        data = static_cast<T*>(block);
        count = n;
        if (zeroFill) std::memset(static_cast<void*>(data), 0, bytes);
        return true;
    }

    // Copies min(n, count) elements from source.
    void CopyFrom(const T* source, int32_t n)
    {
        if (!source || !data || n <= 0) return;
        std::memcpy(static_cast<void*>(data), source, size_t(n < count ? n : count) * sizeof(T));
    }

    int32_t count = 0;
    T* data = nullptr;
};

class CMemBlock : public CMemBlockT<unsigned char> {
};

class gCOSMemBlock : public CMemBlock {
public:
    gCOSMemBlock(void* memory, int32_t size)
    {
        data = static_cast<unsigned char*>(memory);
        count = (memory && size > 0) ? size : 0;
    }
    ~gCOSMemBlock() override
    {
        data = nullptr; // borrowed: never released here
        count = 0;
    }
    bool SetSize(int32_t, bool) override { return false; }
};
