/*
 * Converts 8-bit code page bytes to and from UTF-16 units through the table, and UTF-16 to and
 * from UTF-8 by building code points and encoding them. Both text converters reserve the input
 * length and put U+FFFD for bad input instead of failing.
 */
#include "framework/core/gAnsiText.h"

namespace {

// Bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes one code point in 1 to 4 bytes, chosen by its range; for example 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

char16_t gAnsiToWide(uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
    return char16_t(byte);
}

int32_t gWideToAnsi(char16_t unit)
{
    // Units below 0x80 and in 0xA0..0xFF map to themselves; any other unit is searched for in the
    // table, and its index plus 0x80 is the byte.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return int32_t(unit);
    for (int32_t i = 0; i < 32; ++i)
        if (kHighControls[i] == unit) return 0x80 + i;
    return -1;
}

std::string gUtf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t u = text[i];
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::u16string gUtf8ToUtf16(std::string_view text, bool* valid)
{
    if (valid) *valid = true;
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = uint8_t(text[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            if (valid) *valid = false;
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Every continuation byte must lie inside the text and have the form 10xxxxxx.
        bool ok = i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            uint8_t c = uint8_t(text[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms by each length's minimum (C0 80 decodes to 0, below 0x80), values
        // past U+10FFFF and encoded surrogates.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            if (valid) *valid = false;
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after it are decoded again on their own.
            ++i;
            continue;
        }
        // Code points from 0x10000 split back into a surrogate pair.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += extra + 1;
    }
    return out;
}
