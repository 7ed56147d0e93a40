#pragma once
// gCArray<T>: a growable array of plain elements, strings or pointers, with the framework's growth
// rule. Elements must be relocatable by a raw byte move (plain records, pointers, gCString). Memory
// comes from the allocation hooks; a failed growth returns 5 and leaves the array unchanged.
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"

template <class T>
class gCArray {
public:
    gCArray() = default;
    ~gCArray() { Release(); }
    gCArray(const gCArray&) = delete;
    gCArray& operator=(const gCArray&) = delete;
    gCArray(gCArray&& other) noexcept
        : data_(other.data_), count_(other.count_), capacity_(other.capacity_), growBy_(other.growBy_)
    {
        other.data_ = nullptr;
        other.count_ = other.capacity_ = 0;
    }
    gCArray& operator=(gCArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            data_ = other.data_;
            count_ = other.count_;
            capacity_ = other.capacity_;
            growBy_ = other.growBy_;
            other.data_ = nullptr;
            other.count_ = other.capacity_ = 0;
        }
        return *this;
    }

    // Grows or shrinks to n elements: the core of every insertion.
    [[nodiscard]] int32_t SetCount(int32_t n)
    {
        if (n < 0) return kResultBadParameter;
        if (n == 0) {
            Release();
            return kResultSuccess;
        }
        if (!data_) {
            // The first allocation is exact: no spare room.
            if (n > kMaxCount) return kResultNoMemory;
            void* block = gAlloc(Bytes(n));
            if (!block) return kResultNoMemory;
            data_ = static_cast<T*>(block);
            Construct(0, n);
            count_ = capacity_ = n;
            return kResultSuccess;
        }
        if (capacity_ < n) {
            int64_t step = growBy_;
            if (growBy_ == -1) {
                step = count_ / 4;
                if (step < 8) step = 8;
                if (step > 2048) step = 2048;
            }
            if (step < 0) step = 0; // a negative step other than -1 must not leave the block too small
            int64_t capacity = int64_t(count_) + step;
            if (capacity < n) capacity = int64_t(n) + step;
            if (capacity > kMaxCount) return kResultNoMemory;
            void* block = gRealloc(data_, Bytes(capacity));
            if (!block) return kResultNoMemory;
            data_ = static_cast<T*>(block);
            capacity_ = int32_t(capacity);
            Construct(count_, n);
            count_ = n;
            return kResultSuccess;
        }
        if (n > count_) Construct(count_, n);
        else Destroy(n, count_);
        count_ = n;
        return kResultSuccess;
    }

    [[nodiscard]] int32_t Add(const T& element)
    {
        T copy(element); // the element may live inside this array, which may move
        if (int32_t rc = SetCount(count_ + 1)) return rc;
        data_[count_ - 1] = static_cast<T&&>(copy);
        return kResultSuccess;
    }

    // Inserts at index (0 to Count()), moving the later elements one place back; 6 for an index
    // outside that range, 5 when the array cannot grow (it is then unchanged).
    [[nodiscard]] int32_t InsertAt(int32_t index, const T& element)
    {
        if (index < 0 || index > count_) return kResultBadParameter;
        T copy(element); // the element may live inside this array, which may move
        if (int32_t rc = SetCount(count_ + 1)) return rc;
        data_[count_ - 1].~T();
        std::memmove(static_cast<void*>(data_ + index + 1), static_cast<const void*>(data_ + index),
                     size_t(count_ - 1 - index) * sizeof(T));
        ::new (static_cast<void*>(data_ + index)) T(static_cast<T&&>(copy));
        return kResultSuccess;
    }

    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= count_) return;
        data_[index].~T();
        std::memmove(static_cast<void*>(data_ + index), static_cast<const void*>(data_ + index + 1),
                     size_t(count_ - index - 1) * sizeof(T));
        --count_;
    }

    // Destroys every element and releases the block.
    void Release()
    {
        if (data_) {
            Destroy(0, count_);
            gFree(data_);
        }
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    // A copy of element i (a string element without a buffer gives the empty text); an index
    // outside the array gives a default element instead of reading past the block.
    T GetAt(int32_t index) const
    {
        if (index < 0 || index >= count_) return T();
        return T(data_[index]);
    }

    T& operator[](int32_t index) { return data_[index]; }
    const T& operator[](int32_t index) const { return data_[index]; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowBy() const { return growBy_; }
    void SetGrowBy(int32_t growBy) { growBy_ = growBy; }

    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

private:
    static constexpr int64_t kMaxCount = int64_t(INT32_MAX) / 2;

    static size_t Bytes(int64_t n) { return size_t(n) * sizeof(T); }

    void Construct(int32_t from, int32_t to)
    {
        for (int32_t i = from; i < to; ++i) ::new (static_cast<void*>(data_ + i)) T();
    }
    void Destroy(int32_t from, int32_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (int32_t i = from; i < to; ++i) data_[i].~T();
    }

    T* data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t growBy_ = -1;
};
