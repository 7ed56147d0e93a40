/*
 * Provides the network helpers for the socket and HTTP code: the socket layer's start and stop
 * (both do nothing), the mapping of socket error numbers to result codes, splitting of host:port
 * texts, dotted-quad parsing and formatting, and the one-byte-per-unit conversion of network text.
 * The numeric-host test and the parser share SplitQuad and OctetValue, so both accept exactly the
 * same texts.
 */
#include "framework/net/gNetSupport.h"

#include <cstdio>

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"

int32_t gNetStartup() { return kResultSuccess; }

int32_t gNetCleanup() { return kResultSuccess; }

// Two fixed lists and the range 10101..10112 decide the code. Any other number, including 0 and
// negatives, shows a message box and returns kResultGenericFailure; -1 is shown as 4294967295
// because of the unsigned cast.
int32_t GetErrFatality(int32_t error)
{
    switch (error) {
    case 10035: case 10036: case 10038: case 10048: case 10049: case 10051: case 10053: case 10054:
    case 10055: case 10057: case 10058: case 10060: case 10061: case 11001: case 11002:
        return kResultNetworkOperation;
    case 10004: case 10013: case 10014: case 10022: case 10024: case 10037: case 10041: case 10043:
    case 10044: case 10045: case 10047: case 10050: case 10056: case 10091: case 10092: case 10093:
    case 11003: case 11004:
        return kResultNetworkError;
    default:
        break;
    }
    if (error >= 10101 && error <= 10112) return kResultNetworkError;
    char text[96];
    std::snprintf(text, sizeof text, "Unknown net error detected by GetErrFatality (%u).", uint32_t(error));
    // The host may be null, and the box then opens with no owner window.
    gCReportHost* host = gGetReportHost();
    (void)platform::MessageBoxes::Get().Show(host ? host->MainWindowHandle() : nullptr, text, "Message", 0);
    return kResultGenericFailure;
}

// Only the first ':' splits, so the port is read from everything after it. The value is cut to 16
// bits: 70000 becomes 4464. port must not be null.
void gSplitHostPort(const gCString& text, gCString& host, uint16_t* port)
{
    const std::u16string_view view = text.View();
    const size_t colon = view.find(u':');
    if (colon == std::u16string_view::npos) {
        (void)host.Assign(text);
        *port = 0;
        return;
    }
    (void)host.SetUnits(view.data(), int32_t(colon));
    gCString rest;
    (void)rest.SetUnits(view.data() + colon + 1, int32_t(view.size() - colon - 1));
    *port = uint16_t(rest.ToInt());
}

namespace {

// The four parts of a dotted quad as texts; false when the text has fewer than three '.' with a
// character before each.
bool SplitQuad(std::u16string_view text, std::u16string_view parts[4])
{
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = text.find(u'.', start);
        // dot == start rejects an empty part, so "1..2.3" fails at the second part.
        if (dot == std::u16string_view::npos || dot == start) return false;
        parts[i] = text.substr(start, dot - start);
        start = dot + 1;
    }
    const size_t dot = text.find(u'.', start);
    // A trailing '.' leaves parts[3] empty, and OctetValue then rejects it.
    parts[3] = text.substr(start, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - start);
    return true;
}

// A part's value 0..255 when it is digits only, else -1.
int32_t OctetValue(std::u16string_view part)
{
    // At most three digits keeps the sum small, so "0001" is rejected although its value fits.
    if (part.empty() || part.size() > 3) return -1;
    int32_t value = 0;
    for (char16_t c : part) {
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value <= 255 ? value : -1;
}

} // namespace

bool gIsNumericHost(const gCString& host)
{
    std::u16string_view parts[4];
    if (!SplitQuad(host.View(), parts)) return false;
    for (const auto& part : parts)
        if (OctetValue(part) < 0) return false;
    return true;
}

uint32_t gParseDottedQuad(const gCString& text)
{
    std::u16string_view parts[4];
    if (!SplitQuad(text.View(), parts)) return 0;
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t value = OctetValue(parts[i]);
        if (value < 0) return 0;
        address |= uint32_t(value) << (8 * i);
    }
    // The bytes a, b, c, d lie in memory in this order on a little-endian machine, as the system
    // expects an address in network byte order.
    return address;
}

gCString gFormatDottedQuad(uint32_t address)
{
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
                  address >> 24);
    return gNetTextFromBytes(text);
}

gCString gNetTextFromBytes(std::string_view bytes)
{
    std::u16string units(bytes.size(), u'\0');
    // The cast to uint8_t first keeps bytes 0x80..0xFF from sign-extending into wrong units.
    for (size_t i = 0; i < bytes.size(); ++i) units[i] = char16_t(uint8_t(bytes[i]));
    gCString text;
    (void)text.SetUnits(units.data(), int32_t(units.size()));
    return text;
}

std::string gNetBytesFromText(const gCString& text)
{
    std::string bytes(size_t(text.Length()), '\0');
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text.At(i);
        // The length stays the same: 0xE9 passes through unchanged, while a unit above 0xFF
        // becomes one '?'.
        bytes[size_t(i)] = c <= 0xFF ? char(uint8_t(c)) : '?';
    }
    return bytes;
}

bool gNetTextHasLineBreak(const gCString& text)
{
    return text.View().find_first_of(u"\r\n") != std::u16string_view::npos;
}
