/*
 * Saves and restores the application's preferences as a file of tagged chunks, kept under the app
 * data folder in a maker folder and then a product folder. Load opens the file, and Apply walks
 * its chunks: each has a 32-bit id and a 64-bit size before its payload, and each known chunk with
 * a usable payload goes to ApplyChunk. ApplyChunk sets values on host_ or sends command messages
 * to backbone_. Save writes through a safe-save file, and Write queries host_ and backbone_ to
 * emit chunks in a fixed order, using helpers for tool settings, panes and recent paintings.
 */
#include "app/document/CPreferencesFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "app/document/CEKXBackbone.h"
#include "app/document/CToolList.h"
#include "app/document/gDocumentText.h"
#include "app/tools/cursor/gPressureShaping.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gChunks.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"

namespace {

// ORed into the drawing colour both when it is written and when it is applied, so the top byte is
// always 0xFF; 0x00123456 becomes 0xFF123456.
constexpr uint32_t kOpaque = 0xFF000000u;
// The window a normal (not full-screen) start gets, centred both ways.
constexpr float kWindowWidth = 1024.0f;
constexpr float kWindowHeight = 768.0f;

using Pane = CPreferencesHost::Pane;

// The collapsed-flag chunks and their panes, in the order they are written.
struct PaneChunk {
    uint32_t id;
    Pane pane;
};
// WritePanes writes the panes in this order, and FindPaneChunk searches this table, so a pane
// chunk id is accepted on reading only if it is listed here.
constexpr PaneChunk kPaneChunks[] = {
    {CPreferencesFile::kChunkColourPickerCollapsed, Pane::kColourPicker},
    {CPreferencesFile::kChunkToolPickerCollapsed, Pane::kToolPicker},
    {CPreferencesFile::kChunkMenuBarCollapsed, Pane::kMenuBar},
    {CPreferencesFile::kChunkToolControlsCollapsed, Pane::kToolControls},
    {CPreferencesFile::kChunkLayerStackCollapsed, Pane::kLayerStack},
    {CPreferencesFile::kChunkToolboxCollapsed, Pane::kToolbox},
};

// Linear search over kPaneChunks; any id not in the table gives nullptr.
const PaneChunk* FindPaneChunk(uint32_t id)
{
    for (const PaneChunk& entry : kPaneChunks)
        if (entry.id == id) return &entry;
    return nullptr;
}

// Apply seeks past the payload of any id this rejects, so a new chunk id must be listed here or in
// kPaneChunks or it is ignored on load.
bool IsKnownChunk(uint32_t id)
{
    switch (id) {
    case CPreferencesFile::kChunkInterfaceSounds:
    case CPreferencesFile::kChunkPaneAnimation:
    case CPreferencesFile::kChunkCurrentTool:
    case CPreferencesFile::kChunkToolSettings:
    case CPreferencesFile::kChunkColour:
    case CPreferencesFile::kChunkColourValue:
    case CPreferencesFile::kChunkWholeMonitor:
    case CPreferencesFile::kChunkFullScreen:
    case CPreferencesFile::kChunkPressureBias:
    case CPreferencesFile::kChunkPenPosition:
    case CPreferencesFile::kChunkColourPickerMode:
    case CPreferencesFile::kChunkPlainPointer:
    case CPreferencesFile::kChunkAlternatePointer:
    case CPreferencesFile::kChunkToolControlsPosition:
    case CPreferencesFile::kChunkLayerStackBottom:
    case CPreferencesFile::kChunkRecentMaximum:
    case CPreferencesFile::kChunkRecentPainting:
    case CPreferencesFile::kChunkBackgroundColour:
    case CPreferencesFile::kChunkUnitSetting:
    case CPreferencesFile::kChunkWheelOption:
    case CPreferencesFile::kChunkInkOption:
    case CPreferencesFile::kChunkTouchOption:
    case CPreferencesFile::kChunkStencilName:
        return true;
    default:
        return FindPaneChunk(id) != nullptr;
    }
}

// A payload's 4-byte value; false when the payload is shorter (the chunk then changes nothing).
template <class T>
bool ReadWord(gCStream& payload, T* value)
{
    // The last branch reads a signed 32-bit value, so any other 4-byte type is read as int32.
    static_assert(sizeof(T) == 4);
    // A 2-byte payload, for example, has fewer than 4 bytes left and returns false before anything
    // is read.
    if (payload.GetLength() - payload.GetPosition() < 4) return false;
    if constexpr (std::is_same_v<T, float>)
        return payload.ReadFloat(value) == kResultSuccess;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return payload.ReadUInt32(value) == kResultSuccess;
    else
        return payload.ReadInt32(value) == kResultSuccess;
}

// Passes the address of out as the message value, so the target can fill in the answer; the return
// value is the target's result code.
int32_t Query(gCCmdTarget& target, uint32_t message, const void* out)
{
    return target.OnMessage(message, nullptr, gMessageValue(out), kMessageQuery);
}

// Sends value itself as the message value, not an address.
int32_t Command(gCCmdTarget& target, uint32_t message, int64_t value)
{
    return target.OnMessage(message, nullptr, value, kMessageCommand);
}

// The product text names the folder; a language without one uses the support folder's name.
gCString ProductFolderName()
{
    gCString text = gDocumentText(kTextProductName, CPreferencesFile::kDefaultProductFolder);
    // An empty product text falls back to kDefaultProductFolder, so the folder name is never
    // empty.
    return text.IsEmpty() ? gCString(CPreferencesFile::kDefaultProductFolder) : text;
}

// Rounds a pixel position to the nearest integer, saturating (NaN gives 0).
int32_t RoundToPixel(float value)
{
    // NaN is tested first because every comparison with NaN is false, so it would otherwise reach
    // the int32_t cast.
    if (std::isnan(value)) return 0;
    const float rounded = std::nearbyint(value);
    // float(INT32_MAX) rounds up to 2^31, so the >= test catches every value too large to cast;
    // 3e9 gives INT32_MAX.
    if (rounded <= float(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (rounded >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

// Any nonzero value becomes 1, so 5 is written as 1.
int32_t AsSwitch(int32_t value)
{
    return value != 0 ? 1 : 0;
}

} // namespace

// Appends the maker folder and then the product folder; with createFolders, each missing level is
// created before the next is appended, so a parent always exists before its child. The first
// nonzero code is returned, and a file ref that is not set is reported as kResultNoMemory.
int32_t CPreferencesFile::GetLocation(gCFPath* out, bool createFolders)
{
    gCFolderRef folder;
    if (int32_t rc = gGetAppDataFolder(&folder)) return rc;
    for (const gCString& name : {gCString(kMakerFolder), ProductFolderName()}) {
        if (int32_t rc = folder.AppendFolder(name)) return rc;
        if (createFolders && !gFolderExists(&folder)) {
            if (int32_t rc = folder.Create()) return rc;
        }
    }
    folder.GetFileRef(gCString(kFileName), out);
    return out->IsSet() ? kResultSuccess : kResultNoMemory;
}

// ---- reading ----------------------------------------------------------------------------------------

int32_t CPreferencesFile::Load()
{
    gCFRef path;
    // With no location there is nothing to read, and every setting keeps its default.
    if (GetLocation(&path, false) != kResultSuccess) return kResultSuccess;
    gCFile file;
    // kNoFile tells the caller that no preferences were found.
    if (file.Open(&path, gCFile::kAccessRead) != kResultSuccess) return kNoFile; // the first run
    (void)Apply(file);
    (void)file.Close();
    return kResultSuccess;
}

// Reads chunks until the position reaches the stream length. Only a failed id read is shown to the
// user and returned; every other problem stops reading quietly, and the chunks already applied
// stay applied.
int32_t CPreferencesFile::Apply(gCStream& stream)
{
    const int64_t length = stream.GetLength();
    for (;;) {
        const int64_t at = stream.GetPosition();
        if (at < 0 || at >= length) break;
        uint32_t id = 0;
        if (int32_t rc = stream.ReadUInt32(&id)) {
            host_.ShowReadError(rc);
            return rc;
        }
        // A header cut short by the end of the file ends the reading quietly.
        if (stream.GetPosition() >= length) break;
        uint64_t size = 0;
        if (stream.ReadUInt64(&size) != kResultSuccess) break;
        const int64_t payloadStart = stream.GetPosition();
        // Guards against a stream whose position is negative or past its end after the size is
        // read.
        if (payloadStart < 0 || payloadStart >= length) break;
        // A payload that runs past the end of the file is damage: nothing after it can be trusted.
        if (size > uint64_t(length - payloadStart)) break;
        // Empty payloads, payloads above kMaxPayload and unknown ids are not applied, but they are
        // still seeked past below.
        if (size > 0 && int64_t(size) <= kMaxPayload && IsKnownChunk(id)) {
            // Given the offset of the chunk's header, which lies kChunkHeaderSize before the
            // payload.
            gCChunk chunk(stream, id, int64_t(size), payloadStart - kChunkHeaderSize);
            gCStream& payload = chunk.Payload();
            if (chunk.PayloadError() == kResultSuccess) ApplyChunk(id, payload);
        }
        // Seeks from payloadStart by the stated size, not from wherever the handler stopped, so a
        // handler that reads less than its payload does not shift the next header.
        if (stream.Seek(payloadStart + int64_t(size)) != kResultSuccess) break;
    }
    return kResultSuccess;
}

// Checks the chunks in payload-type order: the raw tool-settings block, then text, then floats,
// then colour words, and finally a signed 32-bit word for every other chunk.
void CPreferencesFile::ApplyChunk(uint32_t id, gCStream& payload)
{
    if (id == kChunkToolSettings) return ApplyToolSettings(payload);
    if (id == kChunkRecentPainting || id == kChunkStencilName) {
        gCString text;
        if (payload.ReadText(&text) != kResultSuccess) return;
        if (id == kChunkRecentPainting) {
            (void)Command(backbone_, kMsgAddRecentPainting, gMessageValue(&text));
        } else {
            // Strips tabs, spaces, newlines and carriage returns from the stencil name.
            text.Trim(gCString(u"\t \n\r"));
            host_.AppendStencilName(text);
        }
        return;
    }
    if (id == kChunkColourValue) return; // kept with the colour in the file, set by the sampler
    if (id == kChunkPressureBias || id == kChunkToolControlsPosition) {
        float value = 0.0f;
        // A short payload or a NaN leaves the setting unchanged.
        if (!ReadWord(payload, &value) || std::isnan(value)) return;
        if (id == kChunkToolControlsPosition) return ApplyToolControlsPosition(value);
        value = gClampPressureBias(value);
        (void)Command(backbone_, kMsgPressureBias, gMessageValue(&value));
        return;
    }
    if (id == kChunkColour || id == kChunkBackgroundColour) {
        uint32_t colour = 0;
        if (!ReadWord(payload, &colour)) return;
        // The background colour is passed on as read, without kOpaque.
        if (id == kChunkBackgroundColour) return host_.SetBackgroundColour(colour);
        (void)Command(backbone_, kMsgColourChanged, int64_t(colour | kOpaque));
        return;
    }

    int32_t value = 0;
    if (!ReadWord(payload, &value)) return;
    // Pane chunks use the same 32-bit read as the switches below.
    if (const PaneChunk* entry = FindPaneChunk(id)) {
        int32_t collapsed = 0;
        // 0 leaves the pane as the interface builder made it.
        if (value != 0 && host_.GetCollapsed(entry->pane, &collapsed)) host_.Collapse(entry->pane);
        return;
    }
    // current only receives the getter's output; the getter's success decides whether the setter
    // runs.
    int32_t current = 0;
    switch (id) {
    // Only exactly 1 turns sounds on; 2 is treated as off.
    case kChunkInterfaceSounds: host_.SetInterfaceSounds(value == 1 ? 1 : 0); break;
    case kChunkPaneAnimation: host_.SetPaneAnimation(value == 1 ? 1 : 0); break;
    case kChunkCurrentTool: host_.SetToolToSelect(value); break;
    case kChunkWholeMonitor: host_.SetCoversWholeMonitor(value); break;
    case kChunkFullScreen:
        // 0 gives a 1024 by 768 window centred both ways; any other value gives full screen.
        if (value == 0)
            host_.SetFullScreen(kPlaceCentreX | kPlaceCentreY, kWindowWidth, kWindowHeight, kPlaceOpen, kPlaceOpen, true);
        else
            host_.SetFullScreen(kPlaceFullScreen, kPlaceOpen, kPlaceOpen, kPlaceOpen, kPlaceOpen, true);
        break;
    case kChunkPenPosition: (void)Command(backbone_, kMsgPenPositionSource, gMessageValue(&value)); break;
    case kChunkColourPickerMode:
        // Applied only when host_ reports a colour picker mode.
        if (host_.GetColourPickerMode(&current)) host_.SetColourPickerMode(value);
        break;
    case kChunkPlainPointer: host_.SetPlainPointer(value); break;
    case kChunkAlternatePointer: host_.SetAlternatePointer(value); break;
    case kChunkLayerStackBottom:
        if (host_.GetLayerStackBottom(&current)) host_.SetLayerStackHeight(value);
        break;
    case kChunkRecentMaximum:
        // Out-of-range counts are pulled into range; -3 becomes 0.
        value = std::clamp(value, 0, kMaxRecentMaximum);
        (void)Command(backbone_, kMsgRecentMaximum, gMessageValue(&value));
        break;
    case kChunkUnitSetting:
        // Only the four unit codes (pixels, inches, millimetres, centimetres) size a new painting.
        if (value >= 0 && value <= 3) host_.SetUnitSetting(value);
        break;
    case kChunkWheelOption:
        // The wheel option goes both to host_ and to backbone_.
        host_.SetWheelOption(value);
        (void)Command(backbone_, kMsgWheelScrolls, gMessageValue(&value));
        break;
    case kChunkInkOption: host_.SetInkOption(value); break;
    case kChunkTouchOption: host_.SetTouchOption(value); break;
    default: break;
    }
}

// The payload begins with the id of the tool it belongs to. The tool list is queried again for
// each tool-settings chunk.
void CPreferencesFile::ApplyToolSettings(gCStream& payload)
{
    int32_t toolId = 0;
    if (!ReadWord(payload, &toolId)) return;
    CToolList* tools = nullptr;
    if (Query(backbone_, kMsgGetToolList, &tools) != kResultSuccess || !tools) return;
    // Tools are matched by id, so blocks of tools that no longer exist are skipped.
    CToolBase* tool = tools->FindTool(toolId);
    // Rewinds so the tool's LoadSettings reads the whole block, including the id that was just
    // read.
    if (!tool || payload.Seek(0) != kResultSuccess) return;
    (void)tool->LoadSettings(&payload);
}

// With a fraction of 0.25, a backdrop height of 800 and a root height of 300, y is 200. With a
// fraction of 0.9, y is 720, capped at 800 - 300 = 500, so the whole panel stays inside the
// backdrop.
void CPreferencesFile::ApplyToolControlsPosition(float fraction)
{
    int32_t top = 0;
    int32_t rootHeight = 0;
    if (!host_.GetToolControlsFrame(&top, &rootHeight)) return;
    // A fraction of the height, so the panel keeps its relative place in a window of another size.
    const int32_t height = host_.GetBackdropHeight();
    // Held in int64 so that height - rootHeight cannot overflow.
    int64_t y = RoundToPixel(fraction * float(height));
    y = std::min(y, int64_t(height) - rootHeight);
    // The floor is applied after the cap, so a panel taller than the backdrop is placed at 0.
    y = std::max<int64_t>(y, 0);
    host_.SetToolControlsTop(int32_t(y));
}

// ---- writing ----------------------------------------------------------------------------------------

int32_t CPreferencesFile::Save()
{
    gCFRef path;
    // Unlike Load, missing folders are created here.
    if (int32_t rc = GetLocation(&path, true)) return rc;
    // A save that fails part-way keeps the previous file: the new one only replaces it when whole.
    gCSafeSaveFile file;
    if (int32_t rc = file.Open(&path)) return rc;
    if (int32_t rc = Write(file)) return rc;
    // Commit's result is the result of the save.
    return file.Commit();
}

// Returns on the first failed chunk, and Save then skips Commit.
int32_t CPreferencesFile::Write(gCStream& stream)
{
    gCStream* out = &stream;
    if (int32_t rc = gWriteChunkInt(out, kChunkInterfaceSounds, AsSwitch(host_.GetInterfaceSounds()))) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkPaneAnimation, AsSwitch(host_.GetPaneAnimation()))) return rc;

    int32_t toolId = 0;
    if (int32_t rc = Query(backbone_, kMsgGetToolId, &toolId)) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkCurrentTool, toolId)) return rc;
    if (int32_t rc = WriteToolSettings(stream)) return rc;

    uint32_t colour = 0;
    if (int32_t rc = Query(backbone_, kMsgGetColour, &colour)) return rc;
    if (int32_t rc = gWriteChunkUInt(out, kChunkColour, colour | kOpaque)) return rc;
    float colourValue = 0.0f;
    if (int32_t rc = Query(backbone_, kMsgColourValue, &colourValue)) return rc;
    // Written even though ApplyChunk ignores this chunk on reading.
    if (int32_t rc = gWriteChunkFloat(out, kChunkColourValue, colourValue)) return rc;

    if (int32_t rc = gWriteChunkInt(out, kChunkWholeMonitor, host_.GetCoversWholeMonitor())) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkFullScreen, host_.GetFullScreen())) return rc;
    // The canvas keeps these two; a canvas that does not answer leaves its defaults.
    float bias = 0.5f;
    (void)Query(backbone_, kMsgPressureBias, &bias);
    if (int32_t rc = gWriteChunkFloat(out, kChunkPressureBias, bias)) return rc;
    int32_t penFromCursor = 0;
    (void)Query(backbone_, kMsgPenPositionSource, &penFromCursor);
    if (int32_t rc = gWriteChunkInt(out, kChunkPenPosition, penFromCursor)) return rc;

    int32_t mode = 0;
    // This chunk is left out when host_ reports no colour picker mode.
    if (host_.GetColourPickerMode(&mode)) {
        if (int32_t rc = gWriteChunkInt(out, kChunkColourPickerMode, mode)) return rc;
    }
    if (int32_t rc = gWriteChunkInt(out, kChunkPlainPointer, host_.GetPlainPointer())) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkAlternatePointer, host_.GetAlternatePointer())) return rc;
    if (int32_t rc = WritePanes(stream)) return rc;
    if (int32_t rc = WriteRecentPaintings(stream)) return rc;

    if (int32_t rc = gWriteChunkUInt(out, kChunkBackgroundColour, host_.GetBackgroundColour())) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkUnitSetting, host_.GetUnitSetting())) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkWheelOption, host_.GetWheelOption())) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkInkOption, host_.GetInkOption())) return rc;
    if (int32_t rc = gWriteChunkInt(out, kChunkTouchOption, host_.GetTouchOption())) return rc;

    // Without a stencil picker the names read at start are kept for the next run.
    std::vector<gCString> names;
    if (!host_.GetPickerStencilNames(&names)) names = host_.GetStencilNames();
    // Results of the stencil-name writes are discarded, so Write returns success after this loop.
    for (const gCString& name : names) (void)gWriteChunkString(out, kChunkStencilName, name);
    return kResultSuccess;
}

// Writes one tool-settings chunk for each non-null tool, reusing one memory block that is reset
// before each tool. ApplyToolSettings reads the first word of each block as the tool id.
int32_t CPreferencesFile::WriteToolSettings(gCStream& stream)
{
    CToolList* tools = nullptr;
    if (int32_t rc = Query(backbone_, kMsgGetToolList, &tools)) return rc;
    // A null tool list writes no tool chunks and is still a success.
    if (!tools) return kResultSuccess;
    gCMemFile block;
    for (const auto& tool : tools->tools) {
        if (!tool) continue;
        block.Reset();
        if (int32_t rc = tool->SaveSettings(&block)) return rc;
        const int64_t size = block.GetSize();
        // A missing block is reported as kResultNoMemory, and so is a size above INT32_MAX,
        // because gWriteChunkBytes takes an int32 size.
        if (!block.block || size > std::numeric_limits<int32_t>::max()) return kResultNoMemory;
        if (int32_t rc = gWriteChunkBytes(&stream, kChunkToolSettings, block.block->data, int32_t(size))) return rc;
    }
    return kResultSuccess;
}

// Panes that host_ cannot report are left out. The tool-controls position and the layer-stack
// bottom follow their pane's collapsed chunk and are written only when host_ can report them.
int32_t CPreferencesFile::WritePanes(gCStream& stream)
{
    for (const PaneChunk& entry : kPaneChunks) {
        int32_t collapsed = 0;
        if (!host_.GetCollapsed(entry.pane, &collapsed)) continue;
        if (int32_t rc = gWriteChunkInt(&stream, entry.id, collapsed)) return rc;
        if (entry.pane == Pane::kToolControls) {
            int32_t top = 0;
            int32_t rootHeight = 0;
            if (host_.GetToolControlsFrame(&top, &rootHeight)) {
                const int32_t height = host_.GetBackdropHeight();
                // Stored as a fraction of the backdrop height: a top of 200 with a height of 800
                // writes 0.25, and a zero height writes 0.
                const float fraction = height > 0 ? float(top) / float(height) : 0.0f;
                if (int32_t rc = gWriteChunkFloat(&stream, kChunkToolControlsPosition, fraction)) return rc;
            }
        } else if (entry.pane == Pane::kLayerStack) {
            int32_t bottom = 0;
            if (host_.GetLayerStackBottom(&bottom)) {
                if (int32_t rc = gWriteChunkInt(&stream, kChunkLayerStackBottom, bottom)) return rc;
            }
        }
    }
    return kResultSuccess;
}

int32_t CPreferencesFile::WriteRecentPaintings(gCStream& stream)
{
    int32_t maximum = 0;
    // The maximum is written only when backbone_ answers the query.
    if (Query(backbone_, kMsgRecentMaximum, &maximum) == kResultSuccess) {
        if (int32_t rc = gWriteChunkInt(&stream, kChunkRecentMaximum, maximum)) return rc;
    }
    int32_t count = 0;
    // When the count query fails, no recent paintings are written, and this is still a success.
    if (Query(backbone_, kMsgRecentCount, &count) != kResultSuccess) return kResultSuccess;
    // Oldest first: each add on reading puts its path at the front, which restores the order.
    for (int32_t index = count - 1; index >= 0; --index) {
        RecentEntryRecord entry;
        entry.index = index;
        // An entry whose query fails or whose path is empty is skipped.
        if (Query(backbone_, kMsgRecentEntry, &entry) != kResultSuccess || entry.path.IsEmpty()) continue;
        if (int32_t rc = gWriteChunkString(&stream, kChunkRecentPainting, entry.path)) return rc;
    }
    return kResultSuccess;
}
