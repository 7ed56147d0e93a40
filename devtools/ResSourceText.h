#pragma once
// The text side of the resource sources: splitting a source line into words and quoted texts,
// UTF-8 and UTF-16, numbers, and the canonical way each value is written back (the dump tool
// writes exactly what the compiler reads, so a compiled source dumps back to the same text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tzres {

// One word of a source line: a bare word, or a quoted text (UTF-16, escapes resolved).
struct Token {
    bool quoted = false;
    std::string word;
    std::u16string text;
};

// Splits a line into tokens; '#' outside quotes starts a comment, whose text (after the '#') lands in
// *comment when asked for (empty without one). Quoted texts are "..." with the escapes \" \\ and
// \uXXXX. False with a message for a broken quote, escape or UTF-8.
[[nodiscard]] bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error,
                            std::string_view* comment = nullptr);

// UTF-8 to UTF-16 (false for malformed UTF-8) and back (lone surrogates become U+FFFD).
[[nodiscard]] bool Utf8ToUtf16(std::string_view in, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view in);

// A quoted text as the sources write it: printable characters as UTF-8; '"' and '\' escaped;
// control characters, lone surrogates and non-characters as \uXXXX.
std::string Quote(std::u16string_view text);

// Integers: decimal with an optional '-', or 0x followed by up to 8 hex digits (a bit pattern).
[[nodiscard]] bool ParseInt32(std::string_view word, int32_t& value);
// Text ids of string files: 0 to 4294967295, or a negative int32; kept as their 32 bits.
[[nodiscard]] bool ParseUInt32(std::string_view word, uint32_t& value);
// Floats in the shortest form that reads back to the same bits.
[[nodiscard]] bool ParseFloat(std::string_view word, float& value);
std::string FormatFloat(float value);
std::string FormatHex32(uint32_t value); // 0xAARRGGBB

// Four-character codes as they appear in sources ("imag").
[[nodiscard]] bool ParseFourCC(std::string_view word, uint32_t& code);
std::string FourCCText(uint32_t code); // the four characters, or 0x... when they are not printable

// Whether a text can be stored as a line of a resource or string file: the line reader ends a line
// at NUL, CR and LF and takes U+FEFF and U+FFFE as byte-order marks.
bool IsLineText(std::u16string_view text);

} // namespace tzres
