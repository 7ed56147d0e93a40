// The settings store's text files (user.settings, machine.settings): any text parses to a table
// whose written form parses back to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    platform::SettingsTable table;
    if (!table.Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        if (table.Count() != 0) __builtin_trap();
        return 0;
    }
    const std::string written = table.Format();
    platform::SettingsTable back;
    if (!back.Parse(written)) __builtin_trap();
    if (back.Count() != table.Count() || back.Format() != written) __builtin_trap();
    return 0;
}
