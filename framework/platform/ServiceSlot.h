#pragma once
// Every platform service is an interface with one real Linux implementation and test doubles.
// ServiceSlot<T> holds the implementation in use: the real one unless a test (or a headless run)
// installed another. Installing returns the previous one so a scope can put it back.
#include <atomic>

namespace platform {

template <class T>
class ServiceSlot {
public:
    // The implementation in use; T::Real() when none was installed.
    static T& Get()
    {
        T* current = Slot().load(std::memory_order_acquire);
        return current ? *current : T::Real();
    }

    // Installs an implementation (null returns to the real one); returns the previous one.
    static T* Install(T* service) { return Slot().exchange(service, std::memory_order_acq_rel); }

private:
    static std::atomic<T*>& Slot()
    {
        static std::atomic<T*> slot{nullptr};
        return slot;
    }
};

// Installs a service for the life of a scope (a test double, typically) and restores the previous one.
template <class T>
class ScopedService {
public:
    explicit ScopedService(T& service) : previous_(T::Install(&service)) {}
    ~ScopedService() { (void)T::Install(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* previous_ = nullptr;
};

} // namespace platform
