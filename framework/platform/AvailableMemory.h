#pragma once
// The memory this process can still take, as the system tells it: the kernel's estimate of what can
// be handed out without swapping (MemAvailable of /proc/meminfo), and no more than the room left
// under an address-space limit when the process runs under one. Reading it costs a file read: ask
// once for a long piece of work, not per allocation.
#include <cstdint>
#include <string_view>

namespace platform {

// Bytes available now; -1 when the system does not say (no /proc).
[[nodiscard]] int64_t AvailableMemoryBytes();

// The MemAvailable line of a /proc/meminfo text in bytes; -1 when the text has none.
[[nodiscard]] int64_t ParseMemAvailable(std::string_view meminfo);

// Makes AvailableMemoryBytes answer bytes for the life of a scope (tests).
class ScopedAvailableMemory {
public:
    explicit ScopedAvailableMemory(int64_t bytes);
    ~ScopedAvailableMemory();
    ScopedAvailableMemory(const ScopedAvailableMemory&) = delete;
    ScopedAvailableMemory& operator=(const ScopedAvailableMemory&) = delete;

private:
    int64_t previous_ = 0;
};

} // namespace platform
