#pragma once
// Reads of the pieces of a widget data block, shared by the chunk parsers of the widget classes and
// the effect factory. A failed read is reported with code 23 and the caller's text, and its code is
// returned.
#include <cstdint>

class gCStream;
class gCString;

// One 4-byte little-endian word. Fewer than 4 bytes left is a failed read (16), whatever the stream
// would make of a part word. Not reported.
[[nodiscard]] int32_t gReadBlockWord(gCStream* block, uint32_t* out);
// A stored string: UTF-16 units up to a zero unit, without the extra unit writers put before it.
// Not reported: the caller names the failure.
[[nodiscard]] int32_t gReadBlockString(gCStream* block, gCString* out);
[[nodiscard]] int32_t gReadBlockInt(gCStream* block, int32_t* out, const char* failure);
[[nodiscard]] int32_t gReadBlockUInt(gCStream* block, uint32_t* out, const char* failure);
[[nodiscard]] int32_t gReadBlockFloat(gCStream* block, float* out, const char* failure);
