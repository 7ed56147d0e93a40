/*
 * Maps resource type codes to the layout of their data and widget chunk codes to payload forms by
 * scanning constant tables, validates embedded image, sound and font bytes and the cursor and
 * user-value texts, and writes little-endian values. PayloadOfWidgetChunk takes the first
 * kWidgetChunks entry whose code matches and whose scope admits the record type, with InScope and
 * IsWidgetType deciding the scope. EffectFieldsOf and EffectUsage read the same field lists, so
 * the usage message follows the stored field order. The tables are the only shared state and
 * nothing writes to them.
 */
#include "devtools/ResFormat.h"

#include <climits>
#include <cstring>

#include "devtools/ResSourceText.h"
#include "framework/core/gChunks.h"
#include "framework/core/gResult.h"
#include "framework/core/gWaveHeader.h"

namespace tzres {

namespace {

// False for data shorter than the magic, so an empty or truncated file matches nothing.
bool StartsWith(const Bytes& d, const char* magic, size_t n)
{
    return d.size() >= n && std::memcmp(d.data(), magic, n) == 0;
}

// The record types IsWidgetType accepts; KindOfType falls back to this list, and a type added here
// also takes every kEveryWidget chunk.
constexpr uint32_t kWidgetTypes[] = {
    gFourCC("bkdp"), gFourCC("cowg"), gFourCC("fmwg"), gFourCC("imwg"), gFourCC("mkwg"),
    gFourCC("rrwg"), gFourCC("shwg"), gFourCC("tewg"), gFourCC("txwg"), gFourCC("wdgt"),
    gFourCC("sbwg"),
};

// Which records take a chunk: every widget, the coloured widget and the classes built on it, the
// image and mask widgets and the classes built on them, or one class alone.
enum class ChunkScope { kEveryWidget, kCoWidgets, kImageWidgets, kShadWidget, kFrameWidget, kBackdrop,
                        kRoRectWidget,
                        kTextWidgets, // the text widget and the text-image widget's readers
                        kTxWidget,
                        kTxEdWidget };

// Entries written with two fields keep the default scope and so apply to any widget record type.
struct ChunkForm {
    uint32_t code;
    WidgetPayload payload;
    ChunkScope scope = ChunkScope::kEveryWidget;
};

// Scanned in order by PayloadOfWidgetChunk. colr and imag appear twice, but in each pair the
// scopes admit disjoint record types (kCoWidgets leaves out bkdp), so a record type sees at most
// one form for each code.
constexpr ChunkForm kWidgetChunks[] = {
    {gFourCC("actv"), WidgetPayload::kInt},   {gFourCC("focs"), WidgetPayload::kInt},
    {gFourCC("vsbl"), WidgetPayload::kInt},   {gFourCC("sipr"), WidgetPayload::kInt},
    {gFourCC("prop"), WidgetPayload::kInt},   {gFourCC("oblt"), WidgetPayload::kInt},
    {gFourCC("opac"), WidgetPayload::kInt},   {gFourCC("opct"), WidgetPayload::kInt},
    {gFourCC("kydn"), WidgetPayload::kInt},   {gFourCC("kyup"), WidgetPayload::kInt},
    {gFourCC("timr"), WidgetPayload::kInt},   {gFourCC("hrtb"), WidgetPayload::kInt},
    {gFourCC("msmv"), WidgetPayload::kInt},   {gFourCC("lbdn"), WidgetPayload::kInt},
    {gFourCC("lbup"), WidgetPayload::kInt},   {gFourCC("mbdn"), WidgetPayload::kInt},
    {gFourCC("mbup"), WidgetPayload::kInt},   {gFourCC("rbdn"), WidgetPayload::kInt},
    {gFourCC("rbup"), WidgetPayload::kInt},   {gFourCC("mswh"), WidgetPayload::kInt},
    {gFourCC("xpos"), WidgetPayload::kFloat}, {gFourCC("ypos"), WidgetPayload::kFloat},
    {gFourCC("xsiz"), WidgetPayload::kFloat}, {gFourCC("ysiz"), WidgetPayload::kFloat},
    {gFourCC("xpsr"), WidgetPayload::kInt},   {gFourCC("ypsr"), WidgetPayload::kInt},
    {gFourCC("xpsd"), WidgetPayload::kInt},   {gFourCC("ypsd"), WidgetPayload::kInt},
    {gFourCC("xgrd"), WidgetPayload::kInt},   {gFourCC("ygrd"), WidgetPayload::kInt},
    {gFourCC("xcnt"), WidgetPayload::kInt},   {gFourCC("ycnt"), WidgetPayload::kInt},
    {gFourCC("xszr"), WidgetPayload::kInt},   {gFourCC("yszr"), WidgetPayload::kInt},
    {gFourCC("hier"), WidgetPayload::kHierarchy},
    {gFourCC("usrd"), WidgetPayload::kUserValue},
    {gFourCC("autt"), WidgetPayload::kInt},   {gFourCC("ttrt"), WidgetPayload::kInt},
    {gFourCC("tfpt"), WidgetPayload::kInt},   {gFourCC("ttrg"), WidgetPayload::kInt},
    // The coloured widget and the classes built on it.
    {gFourCC("colr"), WidgetPayload::kColour, ChunkScope::kCoWidgets},
    {gFourCC("shad"), WidgetPayload::kEffect, ChunkScope::kCoWidgets},
    {gFourCC("glow"), WidgetPayload::kEffect, ChunkScope::kCoWidgets},
    {gFourCC("ctot"), WidgetPayload::kEffect, ChunkScope::kCoWidgets},
    {gFourCC("brde"), WidgetPayload::kEffect, ChunkScope::kCoWidgets},
    {gFourCC("grdf"), WidgetPayload::kEffect, ChunkScope::kCoWidgets},
    {gFourCC("imag"), WidgetPayload::kText, ChunkScope::kImageWidgets},
    {gFourCC("imcm"), WidgetPayload::kInt, ChunkScope::kImageWidgets},
    {gFourCC("imls"), WidgetPayload::kText, ChunkScope::kImageWidgets},
    {gFourCC("imlx"), WidgetPayload::kInt, ChunkScope::kImageWidgets},
    {gFourCC("imsh"), WidgetPayload::kInt, ChunkScope::kImageWidgets},
    {gFourCC("stim"), WidgetPayload::kInt, ChunkScope::kImageWidgets},
    {gFourCC("swrd"), WidgetPayload::kFloat, ChunkScope::kShadWidget},
    {gFourCC("swst"), WidgetPayload::kInt, ChunkScope::kShadWidget},
    {gFourCC("swsb"), WidgetPayload::kInt, ChunkScope::kShadWidget},
    {gFourCC("swsl"), WidgetPayload::kInt, ChunkScope::kShadWidget},
    {gFourCC("swsr"), WidgetPayload::kInt, ChunkScope::kShadWidget},
    {gFourCC("frcl"), WidgetPayload::kColour, ChunkScope::kFrameWidget},
    {gFourCC("rrad"), WidgetPayload::kFloat, ChunkScope::kRoRectWidget},
    {gFourCC("rbwd"), WidgetPayload::kFloat, ChunkScope::kRoRectWidget},
    {gFourCC("rtbh"), WidgetPayload::kFloat, ChunkScope::kRoRectWidget},
    {gFourCC("rbcl"), WidgetPayload::kColour, ChunkScope::kRoRectWidget},
    {gFourCC("rctl"), WidgetPayload::kInt, ChunkScope::kRoRectWidget},
    {gFourCC("rctr"), WidgetPayload::kInt, ChunkScope::kRoRectWidget},
    {gFourCC("rcbl"), WidgetPayload::kInt, ChunkScope::kRoRectWidget},
    {gFourCC("rcbr"), WidgetPayload::kInt, ChunkScope::kRoRectWidget},
    {gFourCC("txcl"), WidgetPayload::kColour, ChunkScope::kTxEdWidget},
    {gFourCC("fbld"), WidgetPayload::kInt, ChunkScope::kTextWidgets},
    {gFourCC("fita"), WidgetPayload::kInt, ChunkScope::kTextWidgets},
    {gFourCC("fudl"), WidgetPayload::kInt, ChunkScope::kTextWidgets},
    {gFourCC("fjst"), WidgetPayload::kText, ChunkScope::kTextWidgets},
    {gFourCC("font"), WidgetPayload::kText, ChunkScope::kTextWidgets},
    {gFourCC("fpsz"), WidgetPayload::kFloat, ChunkScope::kTextWidgets},
    {gFourCC("fsiz"), WidgetPayload::kFloat, ChunkScope::kTextWidgets},
    {gFourCC("text"), WidgetPayload::kText, ChunkScope::kTextWidgets},
    {gFourCC("tex+"), WidgetPayload::kTextId, ChunkScope::kTextWidgets},
    {gFourCC("txls"), WidgetPayload::kText, ChunkScope::kTextWidgets},
    {gFourCC("txlx"), WidgetPayload::kInt, ChunkScope::kTextWidgets},
    {gFourCC("txsz"), WidgetPayload::kInt, ChunkScope::kTextWidgets},
    {gFourCC("txwr"), WidgetPayload::kInt, ChunkScope::kTxWidget},
    // The root.
    {gFourCC("colr"), WidgetPayload::kColour, ChunkScope::kBackdrop},
    {gFourCC("curs"), WidgetPayload::kCursor, ChunkScope::kBackdrop},
    {gFourCC("dcur"), WidgetPayload::kText, ChunkScope::kBackdrop},
    {gFourCC("fscr"), WidgetPayload::kInt, ChunkScope::kBackdrop},
    {gFourCC("grac"), WidgetPayload::kInt, ChunkScope::kBackdrop},
    {gFourCC("grad"), WidgetPayload::kText, ChunkScope::kBackdrop},
    {gFourCC("gran"), WidgetPayload::kFloat, ChunkScope::kBackdrop},
    {gFourCC("grcx"), WidgetPayload::kFloat, ChunkScope::kBackdrop},
    {gFourCC("grcy"), WidgetPayload::kFloat, ChunkScope::kBackdrop},
    {gFourCC("grop"), WidgetPayload::kInt, ChunkScope::kBackdrop},
    {gFourCC("imag"), WidgetPayload::kText, ChunkScope::kBackdrop},
    {gFourCC("whsb"), WidgetPayload::kInt, ChunkScope::kBackdrop},
};

// Example: fbld in a tewg record is admitted by kTextWidgets, but txwr is kTxWidget and admits
// txwg alone, so tewg gets kUnknown for it.
bool InScope(ChunkScope scope, uint32_t recordType)
{
    switch (scope) {
    case ChunkScope::kEveryWidget: return IsWidgetType(recordType);
    // Nine of the eleven widget types: every one except wdgt and bkdp.
    case ChunkScope::kCoWidgets: return IsWidgetType(recordType) && recordType != gFourCC("wdgt") && recordType != gFourCC("bkdp");
    case ChunkScope::kImageWidgets:
        return recordType == gFourCC("imwg") || recordType == gFourCC("mkwg") || recordType == gFourCC("sbwg") ||
               recordType == gFourCC("tewg") || recordType == gFourCC("txwg");
    case ChunkScope::kShadWidget: return recordType == gFourCC("shwg");
    case ChunkScope::kFrameWidget: return recordType == gFourCC("fmwg");
    case ChunkScope::kRoRectWidget: return recordType == gFourCC("rrwg");
    case ChunkScope::kTxEdWidget: return recordType == gFourCC("tewg");
    case ChunkScope::kBackdrop: return recordType == gFourCC("bkdp");
    case ChunkScope::kTextWidgets: return recordType == gFourCC("txwg") || recordType == gFourCC("tewg");
    case ChunkScope::kTxWidget: return recordType == gFourCC("txwg");
    }
    // Reached only for a value outside the enumerators.
    return false;
}

using Field = EffectField;

// Shared by shad and glow through EffectFieldsOf.
const std::vector<EffectField> kShadowFields = {
    {"layer", Field::kInt, 1},   {"colour", Field::kColour, 1},  {"radius", Field::kFloat, 1},
    {"x", Field::kInt, 1},       {"y", Field::kInt, 1},          {"opacity", Field::kInt, 1},
    {"clip", Field::kInt, 1},    {"overlay", Field::kInt, 1},
};
// The shadow's fields without clip.
const std::vector<EffectField> kCutoutFields = {
    {"layer", Field::kInt, 1}, {"colour", Field::kColour, 1}, {"radius", Field::kFloat, 1}, {"x", Field::kInt, 1},
    {"y", Field::kInt, 1},     {"opacity", Field::kInt, 1},   {"overlay", Field::kInt, 1},
};
// The edge colours and active flags are stored top, left, right, bottom.
const std::vector<EffectField> kBorderFields = {
    {"layer", Field::kInt, 1},    {"top", Field::kColour, 1},   {"left", Field::kColour, 1},
    {"right", Field::kColour, 1}, {"bottom", Field::kColour, 1}, {"active", Field::kInt, 4},
    {"style", Field::kInt, 1},    {"width", Field::kFloat, 1},  {"opacity", Field::kInt, 1},
    {"overlay", Field::kInt, 1},
};
// The values count of the point field is not read by EffectUsage, which writes the pair form for
// kPoints.
const std::vector<EffectField> kGradientFields = {
    {"layer", Field::kInt, 1},  {"angle", Field::kFloat, 1},  {"blend", Field::kInt, 1},
    {"type", Field::kInt, 1},   {"cx", Field::kFloat, 1},     {"cy", Field::kFloat, 1},
    {"point", Field::kPoints, 2}, {"opacity", Field::kInt, 1}, {"overlay", Field::kInt, 1},
};
// Has static storage, so the reference EffectFieldsOf returns for a non-effect code stays valid.
const std::vector<EffectField> kNoFields;

} // namespace

// Any code that is neither a listed resource type nor in kWidgetTypes gives kUnknown.
DataKind KindOfType(uint32_t type)
{
    switch (type) {
    case kResTypeImage:
    case kResTypeSound:
    case kResTypeFont: return DataKind::kBlob;
    case kResTypeImageList:
    case kResTypeImageList8: return DataKind::kImageList;
    case kResTypeTextList: return DataKind::kTextList;
    case kResTypeText: return DataKind::kText;
    case kResTypeGradient: return DataKind::kGradient;
    default: return IsWidgetType(type) ? DataKind::kWidget : DataKind::kUnknown;
    }
}

bool IsWidgetType(uint32_t type)
{
    for (uint32_t t : kWidgetTypes)
        if (t == type) return true;
    return false;
}

// Example: for bkdp with colr, the first colr entry is rejected because kCoWidgets excludes bkdp,
// and the scan goes on to the kBackdrop entry, giving kColour. A code that no entry admits gives
// kUnknown.
WidgetPayload PayloadOfWidgetChunk(uint32_t recordType, uint32_t code)
{
    for (const ChunkForm& form : kWidgetChunks)
        if (form.code == code && InScope(form.scope, recordType)) return form.payload;
    return WidgetPayload::kUnknown;
}

// Returns a reference to a static list, so callers may keep it.
const std::vector<EffectField>& EffectFieldsOf(uint32_t code)
{
    switch (code) {
    case gFourCC("shad"):
    case gFourCC("glow"): return kShadowFields;
    case gFourCC("ctot"): return kCutoutFields;
    case gFourCC("brde"): return kBorderFields;
    case gFourCC("grdf"): return kGradientFields;
    default: return kNoFields;
    }
}

// Example for brde: "brde layer <integer> top <0xAARRGGBB> ... active <integer> <integer>
// <integer> <integer> style <integer> ...", one placeholder per value. A code with no fields gives
// its four characters alone.
std::string EffectUsage(uint32_t code)
{
    std::string usage = FourCCText(code);
    for (const EffectField& field : EffectFieldsOf(code)) {
        usage += std::string(" ") + field.name;
        // The points field stands for any number of pairs, so one pattern with "..." is written
        // instead of a count of values.
        if (field.kind == EffectField::kPoints) {
            usage += " <0xAARRGGBB> <location> ...";
            continue;
        }
        const char* value = field.kind == EffectField::kColour ? " <0xAARRGGBB>"
                            : field.kind == EffectField::kFloat ? " <number>"
                                                                : " <integer>";
        for (int i = 0; i < field.values; ++i) usage += value;
    }
    return usage;
}

// Only the shape is checked, not the numbers. "btn|3,4" passes, "btn|3" gets the form message,
// "|3,4" needs a name, and "btn|x,y" also passes.
std::string CheckCursorText(std::u16string_view text)
{
    const size_t bar = text.find(u'|');
    if (bar == std::u16string_view::npos || text.find(u',', bar + 1) == std::u16string_view::npos)
        return "a cursor is \"<widget name>|<x>,<y>\"";
    if (bar == 0) return "the cursor needs a widget name";
    return {};
}

// Accepts on the leading signature alone; the rest of the file is not parsed here.
std::string CheckImageData(const Bytes& data)
{
    static const struct {
        const char* magic;
        size_t n;
    } kMagic[] = {
        {"\x89PNG\r\n\x1a\n", 8}, {"\xFF\xD8\xFF", 3}, {"BM", 2}, {"GIF87a", 6}, {"GIF89a", 6},
        {"II*\0", 4},             {"MM\0*", 4},
    };
    for (const auto& m : kMagic)
        if (StartsWith(data, m.magic, m.n)) return {};
    return "not an image file the program reads (PNG, JPEG, BMP, GIF or TIFF)";
}

// The program's own wave reader decides: what it refuses cannot go into a resource file.
std::string CheckSoundData(const Bytes& d)
{
    // gCOSMemBlock takes an int32 length, so larger data would not fit it.
    if (d.size() > size_t(INT32_MAX)) return "the file is too large";
    // The block wants a non-const pointer; the wave header reader is then only asked to read
    // through it.
    gCOSMemBlock block(const_cast<uint8_t*>(d.data()), int32_t(d.size())); // only read
    gCMemFile stream(&block);
    gWaveFormat format;
    uint32_t dataLength = 0;
    // Kept as the message when the reader fails without setting a reason of its own.
    const char* reason = "the wave file cannot be read";
    if (gReadWaveHeader(&stream, &format, &dataLength, &reason) != kResultSuccess) return reason;
    // At least one frame of channels * bits / 8 bytes is needed. Example: 2 channels of 16 bits
    // need 4 bytes, so a data length of 3 gives "no samples".
    if (dataLength < uint32_t(format.channels * format.bits / 8)) return "no samples";
    return {};
}

// Four accepted leading signatures; anything else is refused.
std::string CheckFontData(const Bytes& data)
{
    if (StartsWith(data, "\0\1\0\0", 4) || StartsWith(data, "OTTO", 4) || StartsWith(data, "true", 4) ||
        StartsWith(data, "ttcf", 4))
        return {};
    return "not a TrueType or OpenType font file";
}

// Empty and oversized data are refused for every type. Types other than image, sound and font pass
// once those two checks hold.
std::string CheckBlob(uint32_t type, const Bytes& data)
{
    if (data.empty()) return "the file is empty";
    // The limit lies below INT32_MAX, so the byte count of a blob fits the int32 that precedes it.
    if (data.size() > 0x7FFFFFF0u) return "the file is too large";
    if (type == kResTypeImage) return CheckImageData(data);
    if (type == kResTypeSound) return CheckSoundData(data);
    if (type == kResTypeFont) return CheckFontData(data);
    return {};
}

// Looks only at the leading bytes, with shorter prefixes than the checks use (RIFF alone gives
// .wav), so an extension does not show that the data passed CheckBlob.
std::string BlobExtension(const Bytes& d)
{
    if (StartsWith(d, "\x89PNG", 4)) return ".png";
    if (StartsWith(d, "\xFF\xD8\xFF", 3)) return ".jpg";
    if (StartsWith(d, "BM", 2)) return ".bmp";
    if (StartsWith(d, "GIF8", 4)) return ".gif";
    if (StartsWith(d, "II*\0", 4) || StartsWith(d, "MM\0*", 4)) return ".tif";
    if (StartsWith(d, "RIFF", 4)) return ".wav";
    if (StartsWith(d, "OTTO", 4)) return ".otf";
    if (StartsWith(d, "ttcf", 4)) return ".ttc";
    if (StartsWith(d, "\0\1\0\0", 4) || StartsWith(d, "true", 4)) return ".ttf";
    return ".bin";
}

// Example: "3|int|42" and "0|real|1.5" pass; "8|real|1" fails on the index and "2|float|1" on the
// kind. The value is everything after the second '|', so "1|int|2|3" fails as "2|3".
std::string CheckUserValue(std::u16string_view text)
{
    const size_t first = text.find(u'|');
    if (first == std::u16string_view::npos) return "a user value is index|real|number or index|int|integer";
    const size_t second = text.find(u'|', first + 1);
    if (second == std::u16string_view::npos) return "a user value is index|real|number or index|int|integer";
    int32_t index = 0;
    if (!ParseInt32(Utf16ToUtf8(text.substr(0, first)), index) || index < 0 || index > 7)
        return "the user value index must be 0 to 7";
    const std::u16string_view kind = text.substr(first + 1, second - first - 1);
    const std::string value = Utf16ToUtf8(text.substr(second + 1));
    if (kind == u"int") {
        int32_t v = 0;
        if (!ParseInt32(value, v)) return "the user value is not an integer";
    } else if (kind == u"real") {
        float v = 0;
        if (!ParseFloat(value, v)) return "the user value is not a number";
    } else {
        return "the user value kind must be real or int";
    }
    return {};
}

// Low byte first: 0x11223344 becomes 44 33 22 11.
void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Copies the float's bit pattern unchanged, so any float value, NaN included, is written as its 32
// bits.
void PutF32(Bytes& out, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

// Each UTF-16 unit low byte first; no terminator or byte-order mark is added, so callers write
// those themselves when a format needs them.
void PutUtf16(Bytes& out, std::u16string_view text)
{
    for (char16_t u : text) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    }
}

} // namespace tzres
