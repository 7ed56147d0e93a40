#pragma once
// Byte and text steps the HTTP session's client and server halves share (CHTTPSession.cpp and
// CHTTPSessionServe.cpp): memory streams used as receive buffers, decimal numbers and header entries.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/core/gCArray.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"

namespace httpsession {

// A chunk-size or trailer line longer than this is not HTTP.
inline constexpr size_t kMaxChunkLine = 1024;

inline std::string_view Bytes(const gCMemFile& file)
{
    if (!file.block || !file.block->data || file.size <= 0) return {};
    return {reinterpret_cast<const char*>(file.block->data), size_t(file.size)};
}

// Empties a memory stream but keeps its block for the next read.
inline void Empty(gCMemFile& file)
{
    file.size = 0;
    file.position = 0;
}

// Drops the first n bytes of a memory stream.
inline void Consume(gCMemFile& file, int64_t n)
{
    if (n <= 0) return;
    if (n >= file.size) {
        Empty(file);
        return;
    }
    std::memmove(file.block->data, file.block->data + n, size_t(file.size - n));
    file.size -= n;
    file.position = file.size;
}

[[nodiscard]] inline int32_t Append(gCMemFile& file, const void* data, uint32_t n)
{
    if (n == 0) return kResultSuccess;
    if (const int32_t rc = file.SeekToEnd()) return rc;
    return file.WriteBytes(data, n);
}

// The decimal number at the start of a text (blanks skipped), saturated; 0 when there is none.
inline uint64_t DecimalValue(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - u'0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// A length as a header states it: decimal digits and nothing else. False for a sign, any other
// character, no digit at all, or a number past the largest signed 64-bit one.
inline bool LengthValue(std::u16string_view text, uint64_t* value)
{
    if (text.empty()) return false;
    uint64_t result = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        const uint64_t digit = uint64_t(c - u'0');
        if (result > (uint64_t(INT64_MAX) - digit) / 10) return false;
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

// Splits at the first separator: head before it, tail after it (tail empty when there is none).
inline void SplitFirst(std::u16string_view text, char16_t separator, std::u16string_view* head, std::u16string_view* tail)
{
    const size_t at = text.find(separator);
    if (at == std::u16string_view::npos) {
        *head = text;
        *tail = {};
        return;
    }
    *head = text.substr(0, at);
    *tail = text.substr(at + 1);
}

inline bool EqualsUpper(std::u16string_view text, std::u16string_view upper)
{
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

inline gCString Decimal(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return gNetTextFromBytes(text);
}

[[nodiscard]] inline int32_t AddEntry(gCArray<gCString>* names, gCArray<gCString>* values, const char16_t* name,
                                      const gCString& value)
{
    if (names->Add(gCString(name)) != kResultSuccess) return kResultNoMemory;
    if (values->Add(value) != kResultSuccess) return kResultNoMemory;
    return kResultSuccess;
}

} // namespace httpsession
