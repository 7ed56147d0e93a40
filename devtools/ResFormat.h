#pragma once
// What the compiler and the dump tool share about the data of each resource type: which types
// exist, the widget chunk codes with their payload forms, and the checks that embedded files
// (images, sounds, fonts) must pass to be read by the program.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/gCResIndex.h"

namespace tzres {

using Bytes = std::vector<uint8_t>;

// How the data of a resource type is written.
enum class DataKind {
    kBlob,      // int32 byte count, then an embedded file (images, sounds, fonts)
    kImageList, // int32 exclusive, int32 count, count name lines
    kTextList,  // int32 flags, int32 count, entries in the form of the file version
    kText,      // one UTF-16 text ended by a zero unit
    kGradient,  // int32 count, count x {uint32 colour, float position}
    kWidget,    // int32 block size, then chunks {uint32 code, payload}
    kUnknown,
};
DataKind KindOfType(uint32_t type);

// Widget record types that the widget factory can make from a "hier" entry.
bool IsWidgetType(uint32_t type);

// Payload forms of widget chunks.
enum class WidgetPayload {
    kInt,       // int32
    kFloat,     // float32
    kColour,    // uint32 0xAARRGGBB
    kUserValue, // stored string "index|real|number" or "index|int|integer"
    kText,      // stored string
    kTextId,    // int32 string-table text id, int32 part
    kCursor,    // stored string "name|x,y"
    kHierarchy, // int32 count, then {stored string, uint32 type} per child
    kEffect,    // the fields of an effect item
    kUnknown,   // no reader of this record type takes the code
};
// The form of a chunk in a record of that widget type: each class reads its own codes and hands the
// others to its base class.
WidgetPayload PayloadOfWidgetChunk(uint32_t recordType, uint32_t code);

// The fields of an effect item, in stored order. Each field is written "<name> <values>" in sources;
// the gradient's points are any number of "point <colour> <location>" pairs, stored as a count and
// the pairs.
struct EffectField {
    enum Kind { kInt, kColour, kFloat, kPoints };
    const char* name;
    Kind kind;
    int values; // how many values follow the name
};
// The fields of an effect chunk code, or an empty list for codes that are not effect items.
const std::vector<EffectField>& EffectFieldsOf(uint32_t code);
// The source form of an item, for messages: "shad layer <int> colour <0xAARRGGBB> ...".
std::string EffectUsage(uint32_t code);
// An effect item's layer is a place 0 to 3 of its group.
constexpr int32_t kEffectLayers = 4;

// Checks a root's cursor text "name|x,y".
std::string CheckCursorText(std::u16string_view text);

// Checks of embedded files; each gives an empty text when the data is acceptable, else the reason.
std::string CheckImageData(const Bytes& data);
std::string CheckSoundData(const Bytes& data);
std::string CheckFontData(const Bytes& data);
std::string CheckBlob(uint32_t type, const Bytes& data);
// The extension a dump gives an embedded file (".png", ".wav", ".ttf", ... or ".bin").
std::string BlobExtension(const Bytes& data);

// Checks a widget "usrd" text: "index|real|number" or "index|int|integer" with an index 0 to 7.
std::string CheckUserValue(std::u16string_view text);

// The text id of the product string, which painting files carry: it must be plain ASCII.
constexpr uint32_t kProductTextId = 3000000001u;

// Little-endian writers.
void PutU32(Bytes& out, uint32_t v);
inline void PutI32(Bytes& out, int32_t v) { PutU32(out, uint32_t(v)); }
void PutF32(Bytes& out, float v);
void PutUtf16(Bytes& out, std::u16string_view text);
inline void PutLine(Bytes& out, std::u16string_view text)
{
    PutUtf16(out, text);
    PutUtf16(out, u"\r\n");
}

} // namespace tzres
