#pragma once
// gCAutoRestore<T>: puts a variable back to a saved value when the scope ends, on every way out.
// Typical use is a re-entry flag: set the flag, then let the guard clear it again.
//
//     gReporting = 1;
//     gCAutoRestore<int32_t> clearFlag(gReporting, 0);
//
// Setting target to null before the end cancels the restore; the restore happens at most once.
#include <utility>

template <class T>
class gCAutoRestore {
public:
    // Restores the variable to the value it holds now.
    explicit gCAutoRestore(T& variable) : saved(variable), target(&variable) {}
    // Restores the variable to the given value (when active).
    gCAutoRestore(T& variable, T restoreValue, bool isActive = true)
        : saved(std::move(restoreValue)), target(&variable), active(isActive)
    {
    }
    ~gCAutoRestore()
    {
        if (active && target) {
            *target = saved;
            target = nullptr;
        }
    }
    gCAutoRestore(const gCAutoRestore&) = delete;
    gCAutoRestore& operator=(const gCAutoRestore&) = delete;

    T saved{};
    T* target = nullptr; // null once restored, or when the restore was cancelled
    bool active = true;
};
