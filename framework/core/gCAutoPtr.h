#pragma once
// gCAutoPtr<T>: deletes the object held in a pointer variable when the scope ends (or on Reset),
// and stores null into that variable, so the owner never keeps a dangling pointer. With owns false
// it only watches the slot and leaves the object alive.
template <class T>
class gCAutoPtr {
public:
    explicit gCAutoPtr(T*& pointerSlot, bool ownsObject = true) : slot(&pointerSlot), owns(ownsObject) {}
    ~gCAutoPtr() { Reset(); }
    gCAutoPtr(const gCAutoPtr&) = delete;
    gCAutoPtr& operator=(const gCAutoPtr&) = delete;

    // Deletes the object through its virtual destructor and clears the slot, when owned.
    void Reset()
    {
        if (owns && slot && *slot) {
            T* object = *slot;
            *slot = nullptr;
            delete object;
        }
    }
    void Clear() { Reset(); }

    T** slot = nullptr;
    bool owns = true;
};
