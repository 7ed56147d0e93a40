#pragma once
// CScratch<T>: a temporary array of n trivially copyable elements from the allocation hooks,
// released at the end of the scope. data is null when the request failed or was out of range.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/core/gAlloc.h"

template <class T>
class CScratch {
public:
    explicit CScratch(int64_t n, bool zero = false)
    {
        if (n < 0 || uint64_t(n) > SIZE_MAX / sizeof(T) / 2) return;
        const size_t bytes = size_t(n > 0 ? n : 1) * sizeof(T);
        data = static_cast<T*>(gAlloc(bytes));
        if (data && zero) std::memset(static_cast<void*>(data), 0, bytes);
    }
    ~CScratch()
    {
        if (data) gFree(data);
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    T& operator[](int64_t i) { return data[i]; }
    const T& operator[](int64_t i) const { return data[i]; }

    T* data = nullptr;
};
