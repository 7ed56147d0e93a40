#include "framework/platform/AvailableMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

namespace platform {

namespace {

// A test's answer; kNone when the system is asked.
constexpr int64_t kNone = INT64_MIN;
std::atomic<int64_t> gOverride{kNone};

// The whole small text of a /proc file; empty when it cannot be read.
std::string ReadProcText(const char* path)
{
    std::string text;
    FILE* file = std::fopen(path, "re");
    if (!file) return text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// The room left under the address-space limit, or -1 without a limit.
int64_t AddressSpaceLeft()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    // The first field of statm is the size of the address space in use, in pages.
    const std::string statm = ReadProcText("/proc/self/statm");
    uint64_t pages = 0;
    if (std::from_chars(statm.data(), statm.data() + statm.size(), pages).ec != std::errc()) return -1;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t used = pages * uint64_t(pageSize > 0 ? pageSize : 4096);
    const uint64_t cap = uint64_t(limit.rlim_cur);
    return used >= cap ? 0 : int64_t(std::min<uint64_t>(cap - used, uint64_t(INT64_MAX)));
}

} // namespace

int64_t ParseMemAvailable(std::string_view meminfo)
{
    constexpr std::string_view kKey = "MemAvailable:";
    size_t at = 0;
    while (at < meminfo.size()) {
        const size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        const std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, kKey.size()) != kKey) continue;
        std::string_view rest = line.substr(kKey.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        uint64_t value = 0;
        const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (parsed.ec != std::errc() || value > uint64_t(INT64_MAX) / 1024) return -1;
        rest.remove_prefix(size_t(parsed.ptr - rest.data()));
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        // The kernel gives kB; a line without the unit is taken as bytes.
        return rest.substr(0, 2) == "kB" ? int64_t(value) * 1024 : int64_t(value);
    }
    return -1;
}

int64_t AvailableMemoryBytes()
{
    const int64_t forced = gOverride.load(std::memory_order_acquire);
    if (forced != kNone) return forced;
    int64_t available = ParseMemAvailable(ReadProcText("/proc/meminfo"));
    const int64_t room = AddressSpaceLeft();
    if (room >= 0 && (available < 0 || room < available)) available = room;
    return available;
}

ScopedAvailableMemory::ScopedAvailableMemory(int64_t bytes)
{
    previous_ = gOverride.exchange(bytes, std::memory_order_acq_rel);
}

ScopedAvailableMemory::~ScopedAvailableMemory() { gOverride.store(previous_, std::memory_order_release); }

} // namespace platform
