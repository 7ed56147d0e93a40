#pragma once
// The text forms HTTP shares between the client and the server mode: the header block (a first
// line and name: value lines up to an empty line), header lines, URL escapes.
#include <cstdint>
#include <string_view>

#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"

// Position of the first CR LF CR LF in the bytes, or -1.
int64_t gFindHeaderEnd(std::string_view bytes);

// Parses a header block from raw bytes (Latin-1): 0 when the empty line that ends it was found, 1
// when the bytes hold no complete block yet, 5 when memory ran out. Names are trimmed and upper-
// cased, values trimmed; a line without ':' is all name.
[[nodiscard]] int32_t ParseHeaderBlock(std::string_view bytes, gCString* firstLine, gCArray<gCString>* names,
                                       gCArray<gCString>* values);

// Appends the entries as lines: name, a blank and the value when it is not empty, CR LF; then one
// more CR LF. 1 when the arrays differ in length, 6 when an entry holds CR or LF, 5 out of memory.
[[nodiscard]] int32_t FormatHeaderLines(const gCArray<gCString>& names, const gCArray<gCString>& values,
                                        gCString* text);

// Replaces each %XX (two hexadecimal digits) by the byte it names, in one pass: a '%' produced by a
// replacement stays. Always 0.
int32_t gDecodeURLEscapes(gCString& text);
// 1 for an empty name or one ending in .html, .htm or .txt (any case), else 0.
int32_t gIsTextFileName(const gCString& name);
// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ (characters above 0xFF as '?').
gCString gEncodeURLValue(const gCString& value);
