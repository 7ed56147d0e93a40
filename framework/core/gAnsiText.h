#pragma once
// The 8-bit "ANSI" text of the system is Windows-1252: one byte per character. These convert single
// characters and UTF-16 <-> UTF-8 texts (file system names and platform texts are UTF-8).
#include <cstdint>
#include <string>
#include <string_view>

// The UTF-16 unit of an 8-bit character (the five unassigned bytes map to the C1 controls).
char16_t gAnsiToWide(uint8_t byte);
// The 8-bit character of a UTF-16 unit, or -1 when the code page has none.
int32_t gWideToAnsi(char16_t unit);
// The replacement byte for characters the code page cannot show.
constexpr uint8_t kAnsiDefaultChar = '?';

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string gUtf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; malformed bytes become U+FFFD, and *valid (when given) tells whether there were none.
std::u16string gUtf8ToUtf16(std::string_view text, bool* valid = nullptr);
