#pragma once
// What the socket and the HTTP session share around the system's socket library: starting and
// ending it, turning socket error numbers into result codes, host:port texts, dotted-quad addresses,
// time-outs on the wrapping millisecond clock, and network text (bytes, Latin-1 one to one).
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/gCString.h"

// Starts and ends the socket layer. Nothing needs starting on this system: both answer 0.
[[nodiscard]] int32_t gNetStartup();
[[nodiscard]] int32_t gNetCleanup();

// 27 for errors after which networking goes on, 28 for errors after which it is probably unusable,
// 1 (after a message box naming the number) for numbers the table does not know, 0 included.
[[nodiscard]] int32_t GetErrFatality(int32_t error);

// host:port: without ':' the whole text is the host and the port 0; otherwise the text before the
// first ':' and the integer after it, cut to 16 bits.
void gSplitHostPort(const gCString& text, gCString& host, uint16_t* port);

// The address a.b.c.d in network byte order (memory order a, b, c, d). The text should have passed
// gIsNumericHost.
uint32_t gParseDottedQuad(const gCString& text);
// "a.b.c.d" of an address in network byte order.
gCString gFormatDottedQuad(uint32_t address);
// Four '.'-separated decimal parts, each 0 to 255 (digits only); text after a fourth '.' is ignored.
bool gIsNumericHost(const gCString& host);

// Whether limitMs has passed between two readings of the wrapping millisecond clock: more than
// limitMs elapsed, counted modulo 2^32 (so a start just before the wrap still works).
inline bool gNetTimedOut(uint32_t startMs, uint32_t nowMs, uint32_t limitMs)
{
    return uint32_t(nowMs - startMs) > limitMs;
}

// Network text: each byte is one character (Latin-1), and back; characters above 0xFF become '?'.
gCString gNetTextFromBytes(std::string_view bytes);
std::string gNetBytesFromText(const gCString& text);
// Whether a text holds CR or LF (such a text never goes into a request line or header).
bool gNetTextHasLineBreak(const gCString& text);
