/*
 * Converts between the text of a source line and values: Tokenize splits a line into bare words
 * and quoted UTF-16 texts, while Quote, FormatFloat, FormatHex32 and FourCCText write values in
 * the form that Tokenize, ParseFloat, ParseInt32 and ParseFourCC read back. The UTF-8 and UTF-16
 * conversions go through gUtf8ToUtf16 and gUtf16ToUtf8. No state is kept between calls.
 */
#include "devtools/ResSourceText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "framework/core/gAnsiText.h"

namespace tzres {

namespace {

// -1 marks a non-hex character; callers test the sign.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '\r' counts as space so that a CRLF line ending leaves no token; '\n' is absent because lines
// arrive already split.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

bool Utf8ToUtf16(std::string_view in, std::u16string& out)
{
    bool valid = true;
    out = gUtf8ToUtf16(in, &valid);
    return valid;
}

std::string Utf16ToUtf8(std::u16string_view in) { return gUtf16ToUtf8(in); }

std::string Quote(std::u16string_view text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        // A high surrogate directly followed by a low one is one character and is written as
        // UTF-8; a lone surrogate falls to the escape branch.
        const bool paired = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (paired) {
            out += Utf16ToUtf8(text.substr(i, 2));
            ++i;
        } else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || (u >= 0xD800 && u <= 0xDFFF) ||
                   u == 0xFEFF || u == 0xFFFE || u == 0xFFFF) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(u));
            out += buffer;
        } else {
            out += Utf16ToUtf8(text.substr(i, 1));
        }
    }
    out += '"';
    return out;
}

bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error, std::string_view* comment)
{
    tokens.clear();
    if (comment) *comment = {};
    size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            // The comment is a view into line, so it is only valid while the caller's line lives.
            if (comment) *comment = line.substr(i + 1);
            break;
        }
        Token token;
        if (line[i] != '"') {
            const size_t start = i;
            while (i < line.size() && !IsSpace(line[i]) && line[i] != '"' && line[i] != '#') ++i;
            token.word = std::string(line.substr(start, i - start));
            tokens.push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        ++i;
        std::string raw; // UTF-8 between escapes
        bool closed = false;
        // Escapes append UTF-16 units directly, so the UTF-8 gathered so far is converted before
        // each escape and at the close to keep the text in order.
        auto flush = [&]() {
            std::u16string part;
            if (!Utf8ToUtf16(raw, part)) return false;
            token.text += part;
            raw.clear();
            return true;
        };
        while (i < line.size()) {
            const char c = line[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c != '\\') {
                raw += c;
                ++i;
                continue;
            }
            if (!flush()) {
                error = "the text is not valid UTF-8";
                return false;
            }
            // A backslash as the last character leaves closed false, which gives the "not closed"
            // error below.
            if (i + 1 >= line.size()) break;
            const char e = line[i + 1];
            if (e == '"' || e == '\\') {
                token.text += char16_t(e);
                i += 2;
            } else if (e == 'u') {
                // The escape needs the backslash, the u and four digits: six characters from i.
                if (i + 6 > line.size()) {
                    error = "\\u needs four hex digits";
                    return false;
                }
                uint32_t unit = 0;
                for (size_t k = 2; k < 6; ++k) {
                    const int d = HexDigit(line[i + k]);
                    if (d < 0) {
                        error = "\\u needs four hex digits";
                        return false;
                    }
                    unit = unit * 16 + uint32_t(d);
                }
                // Any unit is taken, lone surrogates included, so what Quote escapes reads back
                // unchanged.
                token.text += char16_t(unit);
                i += 6;
            } else {
                error = std::string("unknown escape \\") + e;
                return false;
            }
        }
        if (!closed) {
            error = "the quoted text is not closed";
            return false;
        }
        if (!flush()) {
            error = "the text is not valid UTF-8";
            return false;
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ParseInt32(std::string_view word, int32_t& value)
{
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        // More than ten characters means more than eight hex digits. "0xFFFFFFFF" gives the bits
        // of -1.
        if (word.size() > 10) return false;
        uint32_t bits = 0;
        for (size_t i = 2; i < word.size(); ++i) {
            const int d = HexDigit(word[i]);
            if (d < 0) return false;
            bits = bits * 16 + uint32_t(d);
        }
        value = int32_t(bits);
        return true;
    }
    // A leading '+' is refused so that each value has one spelling; "0x" alone reaches from_chars,
    // which stops after the 0 and so fails.
    if (word.empty() || word[0] == '+') return false;
    int64_t wide = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), wide);
    if (ec != std::errc() || end != word.data() + word.size()) return false;
    // Parsed as int64 first so that values such as 2147483648 are refused instead of wrapping.
    if (wide < INT32_MIN || wide > INT32_MAX) return false;
    value = int32_t(wide);
    return true;
}

bool ParseUInt32(std::string_view word, uint32_t& value)
{
    int32_t bits = 0;
    // Non-negative decimals take the full 0 to 4294967295 range here; negative and 0x words go
    // through ParseInt32 and keep their bits, so "-1" and "4294967295" give the same value.
    if (!word.empty() && word[0] != '-' && !(word.size() > 1 && word[1] == 'x')) {
        int64_t wide = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), wide);
        if (ec != std::errc() || end != word.data() + word.size() || wide < 0 || wide > int64_t(UINT32_MAX))
            return false;
        value = uint32_t(wide);
        return true;
    }
    if (!ParseInt32(word, bits)) return false;
    value = uint32_t(bits);
    return true;
}

bool ParseFloat(std::string_view word, float& value)
{
    if (word.empty() || word[0] == '+') return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Infinities and NaN are refused even though from_chars reads them.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

std::string FormatFloat(float value)
{
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same float, so 0.1f
    // is written "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatHex32(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", unsigned(value));
    return buffer;
}

bool ParseFourCC(std::string_view word, uint32_t& code)
{
    // Any four-character word is taken as characters first, so "0x12" is a code of four
    // characters, not a number; the first character lands in the top byte, matching FourCCText.
    if (word.size() == 4) {
        code = 0;
        for (char c : word) {
            if (uint8_t(c) < 0x21 || uint8_t(c) > 0x7E) return false;
            code = (code << 8) | uint8_t(c);
        }
        return true;
    }
    int32_t bits = 0;
    if (word.size() > 2 && word[0] == '0' && word[1] == 'x' && ParseInt32(word, bits)) {
        code = uint32_t(bits);
        return true;
    }
    return false;
}

std::string FourCCText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t c = uint8_t(code >> shift);
        // A quote or '#' would start a quoted text or a comment in Tokenize, so such codes are
        // written in hex like unprintable ones.
        if (c < 0x21 || c > 0x7E || c == '"' || c == '#') return FormatHex32(code);
        text += char(c);
    }
    return text;
}

bool IsLineText(std::u16string_view text)
{
    for (char16_t u : text)
        if (u == 0 || u == u'\r' || u == u'\n' || u == 0xFEFF || u == 0xFFFE) return false;
    return true;
}

} // namespace tzres
