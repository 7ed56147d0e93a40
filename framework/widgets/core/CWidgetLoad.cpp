/*
 * Loads widgets from resource streams. A widget is first located by id or by name, then
 * ReadFromStream copies a size-prefixed data block into memory and hands each chunk code in it to
 * ReadChunk, which sets flags, event bits, placement values and user values, and collects child
 * name and type pairs in a CWidgetDataHolder. Only after every chunk is read does BuildHierarchy
 * pass each collected pair to gCreateWidget. gCreateWidget picks the class from the type code,
 * creates that class by name and inserts the result into its parent. gCreateWidgetByName scans the
 * file's records for a name to learn its type before delegating to gCreateWidget.
 */
#include <bit>
#include <cstdlib>

#include "framework/core/gCMemFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CRoRectWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/core/CFrameWidget.h"
#include "framework/widgets/core/CShadWidget.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/core/gWidgetBlockRead.h"

// ---------------------------------------------------------------------------------------------------
// Creation

CWidget* CWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CWidget>(id, file, index);
}

CWidget* CWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CWidget>(name, file, index);
}

int32_t CWidget::Create(int32_t id, gCStream* file, gCResIndex* index)
{
    // The seek looks for the class's own record type.
    SetTypeCode(GetTypeCode());
    // Any nonzero result from the locate step is returned unchanged, and nothing is read.
    if (int32_t rc = LocateById(id, file, index)) return rc;
    return ReadFromStream(file);
}

int32_t CWidget::CreateFromResource(const gCString* name, gCStream* file, gCResIndex* index)
{
    // A null name is rejected before the type code is set.
    if (!name) return kResultBadParameter;
    SetTypeCode(GetTypeCode());
    if (int32_t rc = LocateByName(*name, file, index)) return rc;
    return ReadFromStream(file);
}

int32_t CWidget::ReadFromStream(gCStream* file)
{
    // The holder lives only for this call: chunk parsing fills it, and ReadDataBlock consumes it
    // in BuildHierarchy before it goes out of scope.
    CWidgetDataHolder holder;
    // Because ReadDataBlock takes the parser as a parameter, it can also run with a different
    // chunk handler.
    return ReadDataBlock(file, &holder, [](CWidget* self, uint32_t code, gCStream* block, CWidgetDataHolder* h) {
        return self->ReadChunk(code, block, h);
    });
}

int32_t CWidget::ReadDataBlock(gCStream* file, CWidgetDataHolder* holder, ChunkParser parse)
{
    // Children are built only after every chunk has been read, so all hier entries are present. A
    // chunk error returns before any child is made.
    if (int32_t rc = ReadDataChunks(file, holder, parse)) return rc;
    if (int32_t rc = BuildHierarchy(holder, file)) {
        gReportError(kResultCreateFailed, "Error constructing widget hierarchy.");
        return rc;
    }
    return kResultSuccess;
}

int32_t CWidget::ReadDataChunks(gCStream* file, CWidgetDataHolder* holder, ChunkParser parse)
{
    if (!file) return kResultBadParameter;
    uint32_t sizeWord = 0;
    if (int32_t rc = gReadBlockWord(file, &sizeWord)) {
        gReportError(kResultResourceRead, "Error reading widget data block size.");
        return rc;
    }
    // A size word with its top bit set becomes negative here and is rejected below.
    const int32_t size = int32_t(sizeWord);
    // The size is outside data: it may not ask for more than the file still holds.
    const int64_t position = file->GetPosition();
    // Example: at position 100 of a 160-byte file, left is 60, so a size of 61 fails. A negative
    // position counts as nothing left, so any positive size fails.
    const int64_t left = position < 0 ? 0 : file->GetLength() - position;
    if (size < 0 || size > left) {
        gReportError(kResultResourceRead, "Error setting widget memfile size");
        return kResultResourceRead;
    }
    gCMemFile block;
    if (int32_t rc = block.Extend(uint32_t(size))) {
        gReportError(kResultResourceRead, "Error setting widget memfile size");
        return rc;
    }
    // A zero size skips the read, since there is nothing to copy.
    if (int32_t rc = size > 0 ? file->ReadBytes(block.block->data, uint32_t(size)) : kResultSuccess) {
        gReportError(kResultResourceRead, "Error reading widget data block.");
        return rc;
    }
    if (!block.block || !block.block->data) {
        gReportError(kResultResourceRead, "Error rewinding widget data block.");
        return kResultInvalidFile;
    }
    (void)block.Rewind();
    // The memory block's position is the only cursor. Each parser must consume exactly its own
    // chunk's payload, or the next code is read from the wrong place.
    for (;;) {
        uint32_t code = 0;
        if (int32_t rc = gReadBlockWord(&block, &code)) {
            gReportError(kResultResourceRead, "Error reading widget data chunk type.");
            return rc;
        }
        // A code that ends the block has no payload: it is read but not parsed.
        if (block.GetPosition() >= block.size) break;
        if (int32_t rc = parse(this, code, &block, holder)) {
            gReportError(kResultResourceRead, "Error parsing widget data chunk type.");
            return rc;
        }
        // The loop stops once a payload reaches the block's end, so a block need not end with a
        // code.
        if (block.GetPosition() >= block.size) break;
    }
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// CWidget's chunks

namespace {

// Maps a chunk code to an int32_t member of CWidget. The failure text is reported when the value
// cannot be read.
struct FlagChunk {
    uint32_t code;
    int32_t CWidget::* field;
    const char* failure;
};

// ReadChunk scans these tables in order. A code found in none of them falls through to its switch.
constexpr FlagChunk kFlagChunks[] = {
    {gFourCC("actv"), &CWidget::active, "Widget actv."},
    {gFourCC("focs"), &CWidget::takesFocus, "Widget focs."},
    {gFourCC("vsbl"), &CWidget::shown, "Widget vsbl."},
    {gFourCC("sipr"), &CWidget::keepInParent, "Widget sipr."},
    {gFourCC("prop"), &CWidget::propagateOpacity, "Widget prop."},
    {gFourCC("oblt"), &CWidget::opaque, "Widget oblt."},
};

struct EventChunk {
    uint32_t code;
    uint32_t bits;
    const char* failure;
};

// Each down and up code of a pair shares one event bit. Whichever of the pair comes later in the
// block therefore decides whether those events end up enabled.
constexpr EventChunk kEventChunks[] = {
    {gFourCC("kydn"), eKeyEvent, "Widget kydn."},          {gFourCC("kyup"), eKeyEvent, "Widget kyup."},
    {gFourCC("timr"), eTimerEvent, "Widget timr."},        {gFourCC("hrtb"), eHeartbeatEvent, "Widget hrtb."},
    {gFourCC("msmv"), eMouseMoveEvent, "Widget msmv."},    {gFourCC("lbdn"), eLButtonEvent, "Widget lbdn."},
    {gFourCC("lbup"), eLButtonEvent, "Widget lbup."},      {gFourCC("mbdn"), eMButtonEvent, "Widget mbdn."},
    {gFourCC("mbup"), eMButtonEvent, "Widget mbup."},      {gFourCC("rbdn"), eRButtonEvent, "Widget rbdn."},
    {gFourCC("rbup"), eRButtonEvent, "Widget rbup."},      {gFourCC("mswh"), eWheelEvent, "Widget mswh."},
};

struct PlacementFloatChunk {
    uint32_t code;
    float CWidgetPlacement::* field;
    const char* failure;
};

// Values are stored exactly as read, with no range check.
constexpr PlacementFloatChunk kPlacementFloatChunks[] = {
    {gFourCC("xpos"), &CWidgetPlacement::xpos, "Widget xpsp."},
    {gFourCC("ypos"), &CWidgetPlacement::ypos, "Widget ypsp."},
    {gFourCC("xsiz"), &CWidgetPlacement::xsiz, "Widget xszp."},
    {gFourCC("ysiz"), &CWidgetPlacement::ysiz, "Widget yszp."},
};

struct PlacementFlagChunk {
    uint32_t code;
    int32_t CWidgetPlacement::* field;
    const char* failure;
};

// ReadChunk stores 1 only for a value of exactly 1, and 0 for anything else.
constexpr PlacementFlagChunk kPlacementFlagChunks[] = {
    {gFourCC("xpsr"), &CWidgetPlacement::xpsr, "Widget xpsr."}, {gFourCC("ypsr"), &CWidgetPlacement::ypsr, "Widget ypsr."},
    {gFourCC("xpsd"), &CWidgetPlacement::xpsd, "Widget xpsd."}, {gFourCC("ypsd"), &CWidgetPlacement::ypsd, "Widget ypsd."},
    {gFourCC("xgrd"), &CWidgetPlacement::xgrd, "Widget xgrd."}, {gFourCC("ygrd"), &CWidgetPlacement::ygrd, "Widget ygrd."},
    {gFourCC("xcnt"), &CWidgetPlacement::xcnt, "Widget xcnt."}, {gFourCC("ycnt"), &CWidgetPlacement::ycnt, "Widget ycnt."},
};

// These codes are accepted; one word of payload is read and dropped so that the cursor stays in
// step.
constexpr uint32_t kIgnoredChunks[] = {gFourCC("autt"), gFourCC("ttrt"), gFourCC("tfpt"), gFourCC("ttrg")};

// 0 and 1 set the relative flag, 2 the inset flag; any other value clears both.
void ApplySizeMode(int32_t value, int32_t& relative, int32_t& inset)
{
    switch (value) {
    // A value of 0 clears only the relative flag, leaving the inset flag as it was.
    case 0: relative = 0; break;
    case 1: relative = 1; break;
    // A value of 2 leaves the relative flag as it was.
    case 2: inset = 1; break;
    default:
        relative = 0;
        inset = 0;
        break;
    }
}

// The smallest "hier" entry: an empty stored name (its terminator) and a type code.
constexpr int64_t kMinHierarchyEntry = 6;

int32_t ReadHierarchy(gCStream* block, CWidget::CWidgetDataHolder* holder)
{
    int32_t count = 0;
    if (int32_t rc = gReadBlockInt(block, &count, "Widget hierarchy entries.")) return rc;
    // The count is outside data: it cannot promise more entries than the block still holds.
    const int64_t left = block->GetLength() - block->GetPosition();
    // Example: with 60 bytes left, at most 10 entries can fit, so a count of 11 is rejected before
    // any allocation or loop.
    if (count < 0 || count > left / kMinHierarchyEntry) {
        gReportError(kResultResourceRead, "Widget hierarchy entries.");
        return kResultResourceRead;
    }
    for (int32_t i = 0; i < count; ++i) {
        gCString name;
        if (int32_t rc = gReadBlockString(block, &name)) {
            gReportError(kResultResourceRead, "Widget hierarchy names.");
            return rc;
        }
        uint32_t type = 0;
        if (int32_t rc = gReadBlockUInt(block, &type, "Widget hierarchy type.")) return rc;
        // With no holder, each entry is still read so that the cursor moves past the chunk, but
        // nothing is kept.
        if (!holder) continue;
        if (int32_t rc = holder->names.Add(name)) return rc;
        // If adding the type fails, the name just added is removed, so names and types stay paired
        // by index.
        if (int32_t rc = holder->types.Add(type)) {
            holder->names.RemoveAt(holder->names.Count() - 1);
            return rc;
        }
    }
    return kResultSuccess;
}

int32_t ReadUserValue(CWidget* widget, gCStream* block)
{
    const char* failure = "Widget usrd.";
    gCString text;
    if (int32_t rc = gReadBlockString(block, &text)) {
        gReportError(kResultResourceRead, failure);
        return rc;
    }
    // The expected text has the form index|kind|value, and it is split at the first bar each time.
    const gCString bar(u"|");
    gCString indexText;
    gCString rest;
    if (int32_t rc = text.SplitFirst(indexText, rest, bar, false)) {
        gReportError(kResultResourceRead, failure);
        return rc;
    }
    const int32_t index = indexText.ToInt();
    // Only the upper bound is checked, so indices up to 7 pass.
    if (index > 7) {
        gReportError(kResultResourceRead, "Widget usrd index too high.");
        return kResultBadParameter;
    }
    gCString kind;
    gCString valueText;
    if (int32_t rc = rest.SplitFirst(kind, valueText, bar, false)) {
        gReportError(kResultResourceRead, failure);
        return rc;
    }
    int64_t value = 0;
    if (kind.View() == u"real") {
        // A real is stored as the raw bits of its float value, widened into the 64-bit slot. For
        // example, "1.5" becomes 0x3FC00000.
        const float number = float(std::strtod(valueText.GetAscii(), nullptr));
        value = int64_t(std::bit_cast<uint32_t>(number));
    } else if (kind.View() == u"int") {
        value = valueText.ToInt();
    } else {
        gReportError(kResultResourceRead, failure);
        return kResultBadParameter;
    }
    // A negative index stores nothing.
    (void)widget->SetUserValue(uint32_t(index), value);
    return kResultSuccess;
}

} // namespace

// Handles one chunk. Each matching table or case reads only that chunk's payload. An unknown code
// returns an error, which makes ReadDataChunks abort the whole load.
int32_t CWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder)
{
    int32_t value = 0;
    for (const FlagChunk& chunk : kFlagChunks) {
        if (chunk.code != code) continue;
        if (int32_t rc = gReadBlockInt(block, &value, chunk.failure)) return rc;
        // Only 1 sets the flag; 2, -1 and every other value clear it.
        this->*chunk.field = value == 1 ? 1 : 0;
        return kResultSuccess;
    }
    for (const EventChunk& chunk : kEventChunks) {
        if (chunk.code != code) continue;
        if (int32_t rc = gReadBlockInt(block, &value, chunk.failure)) return rc;
        if (value == 1)
            (void)EnableEvents(chunk.bits, 0);
        else
            (void)DisableEvents(chunk.bits);
        return kResultSuccess;
    }
    for (const PlacementFloatChunk& chunk : kPlacementFloatChunks) {
        if (chunk.code != code) continue;
        float number = 0.0f;
        if (int32_t rc = gReadBlockFloat(block, &number, chunk.failure)) return rc;
        placement.*chunk.field = number;
        return kResultSuccess;
    }
    for (const PlacementFlagChunk& chunk : kPlacementFlagChunks) {
        if (chunk.code != code) continue;
        if (int32_t rc = gReadBlockInt(block, &value, chunk.failure)) return rc;
        placement.*chunk.field = value == 1 ? 1 : 0;
        return kResultSuccess;
    }
    for (uint32_t ignored : kIgnoredChunks) {
        if (ignored != code) continue;
        uint32_t ignoredValue = 0;
        (void)gReadBlockWord(block, &ignoredValue);
        return kResultSuccess;
    }
    switch (code) {
    case gFourCC("opac"):
        if (int32_t rc = gReadBlockInt(block, &value, "Widget opac.")) return rc;
        // The opacity is stored as read, with no clamping.
        opacity = value;
        return kResultSuccess;
    case gFourCC("opct"):
        if (int32_t rc = gReadBlockInt(block, &value, "Widget opct.")) return rc;
        opaqueThreshold = value;
        return kResultSuccess;
    case gFourCC("xszr"):
        if (int32_t rc = gReadBlockInt(block, &value, "Widget xszr.")) return rc;
        ApplySizeMode(value, placement.xSizeRelative, placement.xSizeInset);
        return kResultSuccess;
    case gFourCC("yszr"):
        if (int32_t rc = gReadBlockInt(block, &value, "Widget yszr.")) return rc;
        ApplySizeMode(value, placement.ySizeRelative, placement.ySizeInset);
        return kResultSuccess;
    // The holder only collects entries here; the child widgets are made later, in BuildHierarchy.
    case gFourCC("hier"): return ReadHierarchy(block, holder);
    case gFourCC("usrd"): return ReadUserValue(this, block);
    default: break;
    }
    gReportError(kResultResourceRead, "Unrecognised chunk in widget.");
    return kResultBadParameter;
}

// ---------------------------------------------------------------------------------------------------
// Children and the factory

int32_t CWidget::BuildHierarchy(CWidgetDataHolder* holder, gCStream* file)
{
    if (!holder) return kResultSuccess;
    // The shorter of the two lists sets the count, so neither list is indexed past its end.
    const int32_t count = holder->names.Count() < holder->types.Count() ? holder->names.Count()
                                                                         : holder->types.Count();
    for (int32_t i = 0; i < count; ++i) {
        const gCString& name = holder->names[i];
        // Each child is read from the same file and inserted at child index 0, so an entry listed
        // later ends at a lower index than the ones before it.
        if (!gCreateWidget(name, holder->types[i], this, file)) {
            gReportError(kResultCreateFailed, name.GetAscii());
            // A failed child stops the loop. Children already inserted stay in the tree.
            return kResultResourceRead;
        }
    }
    return kResultSuccess;
}

namespace {

// A class the factory knows but that cannot be made here.
const char* UnavailableClassText(uint32_t typeCode)
{
    switch (typeCode) {
    default: return nullptr;
    }
}

} // namespace

CWidget* gCreateWidget(const gCString& name, uint32_t typeCode, CWidget* parent, gCStream* file)
{
    // A null file is replaced by the application fallback file.
    if (!file) file = gGetResourceFallbackFile(kResourceFallbackApplication);
    if (name.IsEmpty()) {
        gReportError(kResultBadParameter, "No res name in widget constructor.");
        return nullptr;
    }
    CWidget* widget = nullptr;
    const char* failure = nullptr;
    // The type code alone picks the class; the name is then looked up among that class's records.
    switch (typeCode) {
    case kBackdropTypeCode:
        widget = CBackdrop::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor backdrop create failed.";
        break;
    case kCoWidgetTypeCode:
        widget = CCoWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor cowidget create failed.";
        break;
    case kFrameWidgetTypeCode:
        widget = CFrameWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor framewidget create failed.";
        break;
    case kImWidgetTypeCode:
        widget = CImWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor imwidget create failed.";
        break;
    case kMaskWidgetTypeCode:
        widget = CMaskWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor maskwidget create failed.";
        break;
    case kRoRectWidgetTypeCode:
        widget = CRoRectWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor rorectwidget create failed.";
        break;
    case kShadWidgetTypeCode:
        widget = CShadWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor shadwidget create failed.";
        break;
    case kTxEdWidgetTypeCode:
        widget = CTxEdWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor txedwidget create failed.";
        break;
    case kTxWidgetTypeCode:
        widget = CTxWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor txwidget create failed.";
        break;
    case kWidgetTypeCode:
        widget = CWidget::CreateByName(&name, file, nullptr);
        failure = "Widget Constructor widget create failed.";
        break;
    default:
        failure = UnavailableClassText(typeCode);
        if (!failure) failure = "Unrecognised type in widget constructor.";
        break;
    }
    // An unrecognised type also arrives here with no widget and reports the text chosen above.
    if (!widget) {
        gReportError(kResultCreateFailed, failure);
        return nullptr;
    }
    if (parent) {
        // When a parent is given, the new widget becomes its child at index 0.
        if (int32_t rc = parent->InsertChild(widget, 0)) {
            gReportError(rc, "Widget Constructor parent add failed.");
            delete widget; // it never joined the tree, so nobody else would free it
            return nullptr;
        }
    }
    return widget;
}

CWidget* gCreateWidgetByName(const gCString& name, gCStream* file)
{
    if (!file) file = gGetResourceFallbackFile(kResourceFallbackApplication);
    if (!file) return nullptr;
    // The scan always starts from the beginning of the file, wherever the stream was.
    if (int32_t rc = file->Rewind()) {
        gReportError(rc, "Widget construct input error");
        return nullptr;
    }
    if (name.IsEmpty()) {
        gReportError(kResultBadParameter, "No res name in widget constructor.");
        return nullptr;
    }
    const int64_t length = file->GetLength();
    while (!file->IsAtEnd()) {
        uint32_t type = 0;
        uint32_t sizeWord = 0;
        // Each record starts with a type word and a size word. The size counts from recordStart,
        // the position after those two words.
        int32_t rc = gReadBlockWord(file, &type);
        if (!rc) rc = gReadBlockWord(file, &sizeWord);
        const int32_t size = int32_t(sizeWord);
        const int64_t recordStart = file->GetPosition();
        // The version record holds no id or name.
        if (!rc && type != kResTypeVersion) {
            uint32_t id = 0;
            gCString recordName;
            rc = gReadBlockWord(file, &id);
            // The record's id is read but not used; only the name line is compared.
            if (!rc) rc = gReadResourceLine(file, &recordName);
            if (!rc && recordName.View() == name.View()) {
                (void)file->Rewind();
                return gCreateWidget(name, type, nullptr, file);
            }
        }
        if (rc) {
            gReportError(rc, "Widget construct input error");
            return nullptr;
        }
        // Sizes are outside data: one that does not move forward, or points past the end, ends the
        // search.
        if (size <= 0 || recordStart + size >= length) return nullptr;
        if (file->Seek(recordStart + size)) return nullptr;
    }
    return nullptr;
}
