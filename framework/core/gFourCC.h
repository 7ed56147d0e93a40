#pragma once
// Four-character codes: 32-bit values whose first character is the most significant byte, stored
// little-endian in files (so "nois" is the value 0x6E6F6973 and the bytes s, i, o, n).
#include <cstdint>

constexpr uint32_t gFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

constexpr uint32_t gFourCC(const char (&code)[5]) { return gFourCC(code[0], code[1], code[2], code[3]); }

// "????": unset, or any.
constexpr uint32_t kTypeCodeAny = 0x3F3F3F3F;
