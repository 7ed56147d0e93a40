#pragma once
// Recording doubles of the layer stack's neighbours: the canvas that embeds it, the undo history,
// and the two global message targets. Every double appends to one shared event log, so tests can
// check the order of notifications, undo records and paint undo steps. The document target can hand
// every message on to the stack, as the document controller and the canvas do.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerStackOwner.h"
#include "app/paint/CLayerUndoRecorder.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/platform/Clipboard.h"
#include "tests/support/PaintCells.h"

namespace testsupport {

// Short names of the layer kinds, for the stack layouts the tests build.
namespace kinds {
constexpr int32_t P = kLayerKindPaint;
constexpr int32_t S1 = kLayerKindGroupOpen;
constexpr int32_t S2 = kLayerKindGroupClosed;
constexpr int32_t E = kLayerKindGroupEnd;
} // namespace kinds

struct LayerEventLog {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& e : events) all += (all.empty() ? "" : " ") + e;
        return all;
    }
    bool Has(const std::string& e) const
    {
        for (const std::string& x : events)
            if (x == e) return true;
        return false;
    }
    // Index of the first event equal to e, or -1.
    int32_t Find(const std::string& e) const
    {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return int32_t(i);
        return -1;
    }
};

inline std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

// A global message target: logs "<name>:<id>" (and ":<value>" for plain values when asked).
class RecordingTarget : public gCCmdTarget {
public:
    RecordingTarget(LayerEventLog* eventLog, const char* targetName) : log(eventLog), name(targetName) {}
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        std::string e = name + ":" + Hex(message);
        if (logValues) e += ":" + std::to_string(value);
        log->Add(e);
        if (forwardTo) return forwardTo->OnMessage(message, sender, value, isCommand);
        return 0;
    }
    LayerEventLog* log;
    std::string name;
    bool logValues = false;
    gCCmdTarget* forwardTo = nullptr; // the document target hands messages on to the stack
};

// What an undo record holds of one entry: its kind, opacity and visibility, and for a paint layer
// every cell, copied when the record is written.
struct EntrySnapshot {
    const CLayerBase* entry = nullptr;
    int32_t kind = 0;
    float opacity = 0.0f;
    int32_t visible = 0;
    int32_t width = 0;
    std::vector<CPaintCell> cells; // row by row
    CPaintCell At(int32_t x, int32_t y) const { return cells[size_t(y) * size_t(width) + size_t(x)]; }
};

inline EntrySnapshot Snapshot(CLayerBase* entry)
{
    EntrySnapshot shot;
    shot.entry = entry;
    if (!entry) return shot;
    shot.kind = entry->GetKind();
    shot.opacity = entry->GetOpacity();
    shot.visible = entry->IsVisible();
    if (CLayer* layer = CLayerManager::AsPaintLayer(entry)) {
        shot.width = layer->GetWidth();
        for (int32_t y = 0; y < layer->GetHeight(); ++y)
            for (int32_t x = 0; x < shot.width; ++x) shot.cells.push_back(CellAt(layer->cells, x, y));
    }
    return shot;
}

class RecordingUndo : public CLayerUndoRecorder {
public:
    explicit RecordingUndo(LayerEventLog* eventLog) : log(eventLog) {}
    // The entries of the last merge, group merge or flatten record, as they were when it was written.
    std::vector<EntrySnapshot> recorded;
    void SnapshotRange(const CLayerList& layers, int32_t from, int32_t to)
    {
        recorded.clear();
        for (int32_t i = from; i <= to && i < layers.Count(); ++i) recorded.push_back(Snapshot(layers[i]));
    }
    int32_t RecordLayerAdded(int32_t index, int32_t kind) override
    {
        log->Add("undo:added:" + std::to_string(index) + ":" + std::to_string(kind));
        return failWith;
    }
    int32_t WriteUndoType2(CLayerBase* layer, int32_t index) override
    {
        log->Add("undo:inserted:" + std::to_string(index));
        lastLayer = layer;
        return failWith;
    }
    int32_t WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress*) override
    {
        log->Add("undo:deleted:" + std::to_string(index));
        lastLayer = layer;
        return failWith;
    }
    int32_t WriteUndoType4(int32_t pair[2]) override
    {
        log->Add("undo:moved:" + std::to_string(pair[0]) + ":" + std::to_string(pair[1]));
        return failWith;
    }
    int32_t WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress*) override
    {
        log->Add("undo:merged:" + std::to_string(pair[0]) + ":" + std::to_string(pair[1]));
        lastLayer = first;
        secondLayer = second;
        recorded = {Snapshot(first), Snapshot(second)};
        return failWith;
    }
    int32_t WriteUndoType7(const CLayerList& layers, gCProgress*) override
    {
        log->Add("undo:flatten:" + std::to_string(layers.Count()));
        SnapshotRange(layers, 0, layers.Count() - 1);
        return failWith;
    }
    int32_t WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress*) override
    {
        log->Add("undo:groupmerge:" + std::to_string(pair[0]) + ":" + std::to_string(pair[1]));
        SnapshotRange(layers, pair[1], pair[0]);
        // What the record would hold of the group's start marker.
        if (pair[0] >= 0 && pair[0] < layers.Count() && layers[pair[0]]) {
            recordedVisible = layers[pair[0]]->IsVisible();
            recordedOpacity = layers[pair[0]]->GetOpacity();
        }
        return failWith;
    }
    int32_t WriteUndoType12(int32_t index, const CLayerList&) override
    {
        log->Add("undo:properties:" + std::to_string(index));
        return failWith;
    }
    int32_t HoldLayerPropertiesUndo(int32_t index, const CLayerList&) override
    {
        log->Add("undo:hold:" + std::to_string(index));
        return failWith;
    }
    int32_t WriteUndoType14(int32_t a, int32_t b, const CLayerList&, gCProgress*) override
    {
        log->Add("undo:groupdeleted:" + std::to_string(a) + ":" + std::to_string(b));
        return failWith;
    }
    LayerEventLog* log;
    int32_t failWith = 0; // the answer of every record: a code other than 0 plays a full disk
    CLayerBase* lastLayer = nullptr;
    CLayerBase* secondLayer = nullptr;
    int32_t recordedVisible = -1;
    float recordedOpacity = -1.0f;
};

class FakeCanvas : public CLayerStackOwner {
public:
    FakeCanvas(LayerEventLog* eventLog, int32_t w, int32_t h) : log(eventLog), width(w), height(h) {}
    ~FakeCanvas() override { delete grain; }
    int32_t GetCanvasWidth() const override { return width; }
    int32_t GetCanvasHeight() const override { return height; }
    int32_t IsPreview() const override { return preview; }
    void BeginPaintUndo(int32_t layerIndex) override { log->Add("paintundo:begin:" + std::to_string(layerIndex)); }
    void SaveUndoBlocks(CPaintCellMap* cells, const gCRect* rect) override
    {
        log->Add("paintundo:save:" + std::to_string(rect->right) + "x" + std::to_string(rect->bottom));
        savedCells = cells;
    }
    void CommitPaintUndo() override { log->Add("paintundo:commit"); }
    int32_t RedrawLayerArea(CLayer*) override
    {
        log->Add("redrawlayer");
        return 0;
    }
    int32_t IsWorkingLayerOn() const override { return workingOn; }
    CImage8* GetStencilMask() override { return mask; }
    CLayerUndoRecorder* GetLayerUndo() override { return undo; }
    gCString GetText(int64_t textId) override
    {
        texts.push_back(textId);
        if (textId == kTextGroupNameBase) return gCString(u"Layer group");
        return gCString(u"title");
    }
    // The built-in grain: a small cached image (the cache keeps it: shared).
    CImage8* GetImage8Resource(int32_t id) override
    {
        resourceIds.push_back(id);
        if (!grain) {
            grain = new CImage8(4, 4);
            grain->SetShared(kResourceShared);
        }
        return grain;
    }
    // The application's image pool holds the cached grain.
    int32_t HoldsApplicationImage(const void* address) const override { return grain && address == grain ? 1 : 0; }
    int32_t LoadRelativeImage(const gCString& relativePath, CImage8* image) override
    {
        loadedPaths.push_back(relativePath.ToUtf8());
        return loadResult;
    }
    uint32_t GetLayerClipboardFormat() const override { return layerFormat; }
    int32_t IsClipboardFormatAvailable(uint32_t format) const override
    {
        for (uint32_t f : offered)
            if (f == format) return 1;
        return clipboard.Held().count(format) ? 1 : 0;
    }
    int32_t SetClipboardBlock(uint32_t format, std::vector<uint8_t> block) override
    {
        return clipboard.SetBlocks({{format, std::move(block)}});
    }
    int32_t GetClipboardBlock(uint32_t format, std::vector<uint8_t>* out) override
    {
        return clipboard.GetBlock(format, out);
    }
    // The clipboard's picture: pictureWidth pixels a row.
    int32_t GetClipboardImage(CImage* target) override
    {
        if (pictureFails) return pictureFails;
        if (pictureWidth <= 0 || !target) return 2;
        const int32_t h = int32_t(picture.size()) / pictureWidth;
        if (int32_t rc = target->SetSize(pictureWidth, h)) return rc;
        CImNav nav(target, nullptr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < pictureWidth; ++x) nav.Row(y)[x] = picture[size_t(y * pictureWidth + x)];
        return 0;
    }

    // The code the clipboard's picture read ends with, when set (a decode that failed).
    int32_t pictureFails = 0;
    LayerEventLog* log;
    int32_t width;
    int32_t height;
    int32_t preview = 0;
    int32_t workingOn = 0;
    CImage8* mask = nullptr;
    CLayerUndoRecorder* undo = nullptr;
    CImage8* grain = nullptr;
    CPaintCellMap* savedCells = nullptr;
    std::vector<int64_t> texts;
    std::vector<int32_t> resourceIds;
    std::vector<std::string> loadedPaths;
    int32_t loadResult = 9;
    uint32_t layerFormat = 0;
    std::vector<uint32_t> offered;
    // The in-process clipboard the layer format travels through.
    platform::FakeClipboard clipboard;
    std::vector<uint32_t> picture;
    int32_t pictureWidth = 0;
};

// A layer stack on a fake canvas with recording targets and undo installed for one test.
struct LayerStackRig {
    LayerEventLog log;
    RecordingTarget backdrop{&log, "backdrop"};
    RecordingTarget backbone{&log, "backbone"};
    RecordingUndo undo{&log};
    FakeCanvas canvas;
    CLayerManager stack;

    LayerStackRig(int32_t w, int32_t h) : canvas(&log, w, h)
    {
        canvas.undo = &undo;
        stack.SetOwner(&canvas);
        backbone.forwardTo = &stack;
        gSetBackdropTarget(&backdrop);
        gSetBackboneTarget(&backbone);
    }
    ~LayerStackRig()
    {
        gSetBackdropTarget(nullptr);
        gSetBackboneTarget(nullptr);
    }
    LayerStackRig(const LayerStackRig&) = delete;
    LayerStackRig& operator=(const LayerStackRig&) = delete;
};

// Builds the list bottom first from layer kinds and runs the group-state pass; the log starts empty
// afterwards.
inline void Build(LayerStackRig& rig, std::initializer_list<int32_t> kinds)
{
    for (int32_t kind : kinds) ASSERT_EQ(rig.stack.InsertLayer(rig.stack.GetCount(), kind), 0);
    rig.stack.UpdateGroupStates();
    rig.log.events.clear();
}

} // namespace testsupport
