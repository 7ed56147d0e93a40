#pragma once
// Byte and text helpers shared by the stream tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/gCString.h"

namespace testsupport {

// The UTF-16LE bytes of a text.
inline std::vector<uint8_t> Utf16(std::u16string_view text)
{
    std::vector<uint8_t> out;
    for (char16_t u : text) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    }
    return out;
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::u16string Text(const gCString& s) { return std::u16string(s.View()); }

} // namespace testsupport
