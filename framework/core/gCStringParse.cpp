// Parsing, trimming, searching and splitting of gCString, and the length-prefixed 8-bit helpers.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An optional leading '-' followed by digits only; "-" alone counts, the empty text does not.
bool IsIntegerUnits(const char16_t* units, int32_t count)
{
    if (count <= 0) return false;
    if (!IsDigit(units[0]) && units[0] != u'-') return false;
    for (int32_t i = 1; i < count; ++i)
        if (!IsDigit(units[i])) return false;
    return true;
}

// Membership in a set is tested against the set's text up to its terminator.
bool InSet(char16_t c, const char16_t* set)
{
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// The units of a number's text without the tabs, blanks and line ends around it.
const char16_t* TrimmedNumber(const char16_t* units, int32_t length, int32_t* count)
{
    int32_t first = 0;
    int32_t end = length;
    while (first < end && InSet(units[first], u"\t \n\r")) ++first;
    while (end > first && InSet(units[end - 1], u"\t \n\r")) --end;
    *count = end - first;
    return units + first;
}

int32_t FindUnit(const char16_t* units, int32_t from, int32_t count, char16_t c)
{
    for (int32_t i = from; i < count; ++i)
        if (units[i] == c) return i;
    return -1;
}

// Appends the parts of text between units of set (k separators give k + 1 parts, empty ones
// included) and returns the array's new count; an empty text appends nothing and gives 0.
int32_t TokenizeText(const gCString& text, gCArray<gCString>& parts, const char16_t* set)
{
    const int32_t length = text.Length();
    if (length == 0) return 0;
    // The text may itself be an element of parts, whose storage moves as the array grows.
    const auto at = reinterpret_cast<uintptr_t>(&text);
    const auto data = reinterpret_cast<uintptr_t>(parts.Data());
    if (data && at >= data && at < data + sizeof(gCString) * size_t(parts.Count())) {
        gCString copy(text);
        if (copy.Length() != length) return parts.Count();
        return TokenizeText(copy, parts, set);
    }
    const char16_t* units = text.Text();
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && !InSet(units[i], set)) continue;
        gCString part;
        if (part.SetUnits(units + start, i - start)) break;
        if (parts.Add(part)) break;
        start = i + 1;
    }
    return parts.Count();
}

// The largest text SetFloat formats, terminator excluded (the formatting buffer holds 64 bytes).
constexpr int32_t kFloatTextMax = 63;

} // namespace

bool gCString::IsInteger() const { return IsIntegerUnits(Text(), length_); }

bool gCString::IsFloat() const
{
    if (length_ == 0) return false;
    const char16_t* units = Text();
    const int32_t dot = FindUnit(units, 0, length_, u'.');
    if (dot < 0) return IsInteger();
    // Split at the first '.': the part before may be empty, the part after must be an integer.
    if (dot > 0 && !IsIntegerUnits(units, dot)) return false;
    return IsIntegerUnits(units + dot + 1, length_ - dot - 1);
}

int32_t gCString::ToInt() const
{
    if (!buffer_) return 0;
    int32_t count = 0;
    const char16_t* units = TrimmedNumber(buffer_, length_, &count);

    int32_t start = 0;
    bool negative = false;
    const int32_t minus = FindUnit(units, 0, count, u'-');
    if (minus >= 0) {
        negative = true;
        start = minus + 1;
    }
    uint32_t base = 10;
    bool upper = false;
    for (int32_t i = 0; i < count; ++i) {
        if (units[i] == u'x' || units[i] == u'X') {
            base = 16;
            upper = true; // the hexadecimal scan reads the text upper-cased
            start = i + 1;
            break;
        }
    }
    // Digits A to F count in either base; overflow wraps in 32 bits.
    uint32_t value = 0;
    for (int32_t i = start; i < count; ++i) {
        char16_t c = units[i];
        if (upper && c >= u'a' && c <= u'z') c = char16_t(c - 32);
        uint32_t digit = 0;
        if (IsDigit(c)) digit = uint32_t(c - u'0');
        else if (c >= u'A' && c <= u'F') digit = uint32_t(c - u'A' + 10);
        else break;
        value = value * base + digit;
    }
    if (negative) value = 0u - value;
    return int32_t(value);
}

int32_t gCString::ToIntSaturated() const
{
    if (!buffer_) return 0;
    int32_t count = 0;
    const char16_t* units = TrimmedNumber(buffer_, length_, &count);
    const bool negative = count > 0 && units[0] == u'-';
    // Accumulated towards the sign so that INT32_MIN itself is reachable; digits past the limit
    // keep it there.
    const int64_t limit = negative ? -int64_t(INT32_MIN) : int64_t(INT32_MAX);
    int64_t value = 0;
    for (int32_t i = negative ? 1 : 0; i < count && IsDigit(units[i]); ++i)
        value = std::min(limit, value * 10 + int64_t(units[i] - u'0'));
    return int32_t(negative ? -value : value);
}

void gCString::SetFloat(float value, int32_t decimals)
{
    // Formatted as the "C" locale would ("%g", or "%.Nf"), whatever locale the process runs in, and
    // never longer than the 64-byte buffer: too many decimals are cut until the text fits.
    char text[kFloatTextMax + 1] = {};
    const double v = value;
    std::to_chars_result r{};
    if (decimals < 0) {
        r = std::to_chars(text, text + kFloatTextMax, v, std::chars_format::general, 6);
    } else {
        if (decimals > kFloatTextMax) decimals = kFloatTextMax;
        r = std::to_chars(text, text + kFloatTextMax, v, std::chars_format::fixed, decimals);
        if (r.ec != std::errc()) {
            // The integer part of any float has at most 39 digits, so it always fits on its own.
            r = std::to_chars(text, text + kFloatTextMax, v, std::chars_format::fixed, 0);
            const int32_t room = kFloatTextMax - int32_t(r.ptr - text) - 1;
            if (r.ec == std::errc() && room > 0)
                r = std::to_chars(text, text + kFloatTextMax, v, std::chars_format::fixed, room);
        }
    }
    if (r.ec != std::errc()) r.ptr = text;
    *r.ptr = 0;
    (void)SetNarrow(text);
}

void gCString::TrimChar(char16_t unit)
{
    if (!buffer_ || unit == 0) return;
    int32_t first = 0;
    int32_t end = length_;
    while (first < end && buffer_[first] == unit) ++first;
    while (end > first && buffer_[end - 1] == unit) --end;
    if (first == 0 && end == length_) return;
    buffer_[end] = 0;
    std::memmove(buffer_, buffer_ + first, size_t(end - first + 1) * sizeof(char16_t));
    length_ = end - first;
}

void gCString::TrimLeftChar(char16_t unit)
{
    if (!buffer_ || unit == 0) return;
    int32_t first = 0;
    while (first < length_ && buffer_[first] == unit) ++first;
    if (first == 0) return;
    std::memmove(buffer_, buffer_ + first, size_t(length_ - first + 1) * sizeof(char16_t));
    length_ -= first;
}

void gCString::Trim(const gCString& set)
{
    if (!buffer_ || set.length_ == 0 || !set.buffer_) return;
    const char16_t* members = set.buffer_;
    int32_t first = 0;
    int32_t end = length_;
    while (first < end && InSet(buffer_[first], members)) ++first;
    while (end > first && InSet(buffer_[end - 1], members)) --end;
    if (first == 0 && end == length_) return;
    buffer_[end] = 0;
    std::memmove(buffer_, buffer_ + first, size_t(end - first + 1) * sizeof(char16_t));
    length_ = end - first;
}

void gCString::TrimRight(const gCString& set)
{
    if (!buffer_ || set.length_ == 0 || !set.buffer_) return;
    int32_t end = length_;
    while (end > 0 && InSet(buffer_[end - 1], set.buffer_)) --end;
    buffer_[end] = 0;
    length_ = end;
}

gCString gCString::Trimmed(const gCString& set) const
{
    gCString copy(*this);
    copy.Trim(set);
    return copy;
}

int32_t gCString::FindFirstOf(const gCString& set) const
{
    if (length_ == 0 || set.length_ == 0 || !set.buffer_) return -1;
    for (int32_t i = 0; i < length_; ++i)
        if (InSet(buffer_[i], set.buffer_)) return i;
    return -1;
}

int32_t gCString::Replace(const gCString& find, const gCString& with)
{
    // An empty find text would match everywhere and never end: it replaces nothing.
    if (!buffer_ || find.length_ == 0) return 0;
    if (&find == this || &with == this) {
        gCString findCopy(find);
        gCString withCopy(with);
        if (findCopy.length_ != find.length_ || withCopy.length_ != with.length_) return 0;
        return Replace(findCopy, withCopy);
    }
    const int32_t f = find.length_;
    const int32_t w = with.length_;
    const char16_t* findUnits = find.buffer_;
    const char16_t* withUnits = with.Text();
    auto matchesAt = [&](const char16_t* at) { return std::memcmp(at, findUnits, size_t(f) * sizeof(char16_t)) == 0; };

    // The search resumes after each replaced text, so it sees the original occurrences from left to
    // right without overlaps; count them first to know the new length.
    int32_t count = 0;
    for (int32_t i = 0; i + f <= length_;) {
        if (matchesAt(buffer_ + i)) {
            ++count;
            i += f;
        } else {
            ++i;
        }
    }
    if (count == 0) return 0;
    const int64_t newLength = int64_t(length_) + int64_t(count) * (w - f);
    if (newLength > 0x3FFFFFE0) return 0;
    const int32_t oldLength = length_;

    // When the text grows, the old text first moves to the end of the grown buffer; then one pass
    // from the front writes the result. The writer never overtakes the unread part of the text.
    int32_t shift = 0;
    if (newLength > oldLength) {
        if (Reserve(int32_t(newLength)) != kResultSuccess) return 0; // unchanged
        shift = int32_t(newLength) - oldLength;
        std::memmove(buffer_ + shift, buffer_, size_t(oldLength) * sizeof(char16_t));
    }
    int32_t read = shift;
    int32_t write = 0;
    int32_t segment = read; // start of the unread text not yet copied
    const int32_t end = shift + oldLength;
    while (read + f <= end) {
        if (matchesAt(buffer_ + read)) {
            const int32_t keep = read - segment;
            if (keep) std::memmove(buffer_ + write, buffer_ + segment, size_t(keep) * sizeof(char16_t));
            write += keep;
            if (w) std::memmove(buffer_ + write, withUnits, size_t(w) * sizeof(char16_t));
            write += w;
            read += f;
            segment = read;
        } else {
            ++read;
        }
    }
    const int32_t rest = end - segment;
    if (rest) std::memmove(buffer_ + write, buffer_ + segment, size_t(rest) * sizeof(char16_t));
    write += rest;
    buffer_[write] = 0;
    length_ = write;
    return count;
}

int32_t gCString::SplitFirst(gCString& head, gCString& tail, const gCString& separators, bool dropLast) const
{
    if (length_ == 0) return 1;
    const int32_t k = FindFirstOf(separators);
    gCString newHead;
    gCString newTail;
    int32_t result = kResultSuccess;
    if (k < 0) {
        if (newHead.SetUnits(buffer_, length_) || newTail.SetUnits(u"", 0)) return kResultNoMemory;
        result = 2;
    } else {
        // The whole separator text's length is skipped after the separator unit that was found.
        const int32_t tailStart = k + separators.length_;
        int32_t tailCount = length_ - tailStart;
        if (dropLast) --tailCount;
        if (tailCount < 0) tailCount = 0;
        if (newHead.SetUnits(buffer_, k)) return kResultNoMemory;
        if (newTail.SetUnits(tailCount ? buffer_ + tailStart : u"", tailCount)) return kResultNoMemory;
    }
    // head or tail may be this string or the separators: both are assigned only once built.
    if (head.Assign(newHead) || tail.Assign(newTail)) return kResultNoMemory;
    return result;
}

int32_t gCString::Tokenize(gCArray<gCString>& parts, char16_t separator) const
{
    const char16_t set[2] = {separator, 0};
    return TokenizeText(*this, parts, set);
}

int32_t gCString::TokenizeAny(gCArray<gCString>& parts, const gCString& separators) const
{
    // Copy the separators first: they may be an element of parts, which moves as it grows.
    gCString set(separators);
    if (set.Length() != separators.Length()) return parts.Count();
    return TokenizeText(*this, parts, set.Text());
}

char* gCToPascal(char* text)
{
    if (!text) return text;
    size_t n = std::strlen(text);
    if (n == 0) return text;
    // The length byte holds at most 255: a longer text keeps its first 255 bytes.
    if (n > 255) n = 255;
    std::memmove(text + 1, text, n);
    text[0] = char(uint8_t(n));
    return text;
}

unsigned char* gPascalToC(unsigned char* text)
{
    if (!text) return text;
    const size_t n = text[0];
    if (n == 0) return text;
    std::memmove(text, text + 1, n);
    text[n] = 0;
    return text;
}
