/*
 * ReplayDocument builds its members in declaration order. Its constructor then registers the
 * document target and the stencil manager as the global backbone and backdrop targets, builds the
 * canvas from the record, and sets up the history last, against that canvas. Tests change the
 * document through Stroke or the layers, take DocumentState snapshots, undo or redo, and compare
 * snapshots with DifferenceFrom. The canvas's undo hooks reach the history through
 * UndoForwardingHost. Stencils round-trip through FakeStencil's block format and the manager's
 * kMsgStencilBlock handler.
 */
#pragma once
// A small document for undo and redo tests: a real canvas whose host hands its undo hooks to a real
// undo manager, a document target that answers the document record and hands everything else to the
// canvas, and a stencil manager double as the user-interface target. DocumentState captures what an
// undo must bring back (the layer stack with every cell, the canvas size, the stencils) so that
// tests compare whole states.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CCanvasHost.h"
#include "app/document/CEKXUndoManager.h"
#include "app/document/CUndoStencil.h"
#include "app/document/StreamBlockRecord.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CStrokeContext.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCStream.h"
#include "framework/core/gMessages.h"
#include "tests/support/PaintCells.h"

namespace testsupport {

// The canvas's host: the undo hooks go to the history, as the document controller forwards them.
class UndoForwardingHost : public CCanvasHost {
public:
    // The host does not own the history; the history must outlive it.
    explicit UndoForwardingHost(CEKXUndoManager* history) : undo(history) {}
    void SetRecordHeader(uint32_t type, uint32_t value) override { undo->SetRecordHeader(type, value); }
    void MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source) override
    {
        undo->MarkBlocksInRect(rect, source);
    }
    void FlushBlock() override { undo->FlushBlock(); }
    int32_t WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress) override
    {
        return undo->WriteUndoType8(layers, request, progress);
    }
    // The history itself serves as the layer undo recorder.
    CLayerUndoRecorder* GetLayerUndo() override { return undo; }
    CEKXUndoManager* undo;
};

class FakeStencilManager;

// A stencil: its block is chunk 0xFF003800 {u32 id as written, UTF-8 label}, then with the mask four
// bytes "MASK".
class FakeStencil : public CUndoStencil {
public:
    FakeStencil(FakeStencilManager* owner, uint32_t stencilId, std::string text)
        : manager(owner), id(stencilId), label(std::move(text))
    {
    }
    uint32_t GetStencilId() const override { return id; }
    void SetStencilId(uint32_t value) override { id = value; }
    int32_t Write(gCStream* stream, int32_t withMask) override
    {
        // The block holds the chunk id, a 64-bit label length and the label bytes. The stencil's
        // id field is not written. When withMask is set, the four "MASK" bytes follow and are not
        // counted in the length.
        if (int32_t rc = stream->WriteUInt32(0xFF003800u)) return rc;
        if (int32_t rc = stream->WriteUInt64(label.size())) return rc;
        if (!label.empty())
            if (int32_t rc = stream->WriteBytes(label.data(), uint32_t(label.size()))) return rc;
        return withMask ? stream->WriteBytes("MASK", 4) : 0;
    }
    int32_t Read(gCStream* stream, uint64_t length) override
    {
        uint32_t chunk = 0;
        uint64_t n = 0;
        if (int32_t rc = stream->ReadUInt32(&chunk)) return rc;
        if (int32_t rc = stream->ReadUInt64(&n)) return rc;
        // Any other chunk id is answered with 16, and so is a label whose 12-byte head plus n
        // bytes would run past length. For example, a length of 20 admits labels of up to 8 bytes.
        if (chunk != 0xFF003800u || n + 12 > length) return 16;
        return ReadLabel(stream, n);
    }
    int32_t ReadLabel(gCStream* stream, uint64_t n)
    {
        label.assign(size_t(n), '\0');
        // ready is set before the bytes are read. A zero-length label skips ReadBytes and reads as
        // empty.
        ready = 1;
        return n ? stream->ReadBytes(label.data(), uint32_t(n)) : 0;
    }
    void SetShown(int32_t value, int32_t) override { shown = value; }
    int32_t IsShown() const override { return shown; }
    int32_t IsReady() const override { return ready; }
    void SetReady(int32_t value) override { ready = value; }
    void UpdateImage(int32_t) override {}
    void StartAnimation() override {}
    void HideShadow() override {}
    // This is defined after FakeStencilManager is complete, because it calls Remove.
    void RemoveFromParent(int32_t) override;

    FakeStencilManager* manager;
    uint32_t id;
    std::string label;
    int32_t shown = 1;
    int32_t ready = 1;
};

// The user-interface target: answers the stencil queries and makes stencils from stored blocks.
class FakeStencilManager : public gCCmdTarget {
public:
    ~FakeStencilManager() override = default;
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        received.push_back(message);
        switch (message) {
        case kMsgStencilCount:
            *gMessagePointer<int32_t>(value) = int32_t(stencils.size());
            return 0;
        case kMsgStencilAtIndex: {
            auto* q = gMessagePointer<StencilQuery>(value);
            // A negative or out-of-range key answers a null stencil rather than failing.
            q->stencil = q->key >= 0 && size_t(q->key) < stencils.size() ? stencils[size_t(q->key)].get() : nullptr;
            return 0;
        }
        case kMsgStencilWithId: {
            auto* q = gMessagePointer<StencilQuery>(value);
            q->stencil = nullptr;
            // The key is compared as unsigned. The loop does not stop at a match, so with
            // duplicate ids the last one wins, and with none the answer stays null.
            for (auto& s : stencils)
                if (s->id == uint32_t(q->key)) q->stencil = s.get();
            return 0;
        }
        case kMsgStencilBlock: {
            auto* block = gMessagePointer<StreamBlockRecord>(value);
            // The block's bytes are read as a bare label of block->length bytes, not through
            // Read's chunk head. The new stencil has id 0 and is kept only if the read succeeds.
            auto made = std::make_unique<FakeStencil>(this, 0, "");
            if (int32_t rc = made->ReadLabel(block->stream, block->length)) return rc;
            stencils.push_back(std::move(made));
            return 0;
        }
        default:
            // Unknown messages are still recorded in received and answered with 0.
            return 0;
        }
    }
    FakeStencil* Add(uint32_t id, const std::string& label)
    {
        stencils.push_back(std::make_unique<FakeStencil>(this, id, label));
        return stencils.back().get();
    }
    void Remove(FakeStencil* stencil)
    {
        for (size_t i = 0; i < stencils.size(); ++i)
            if (stencils[i].get() == stencil) {
                // Erasing destroys the stencil, so a stencil that removes itself must not be
                // touched afterwards.
                stencils.erase(stencils.begin() + std::ptrdiff_t(i));
                return;
            }
    }
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        // Each matching message adds 1, through the bool-to-int conversion.
        for (uint32_t m : received) n += m == message;
        return n;
    }
    std::vector<std::unique_ptr<FakeStencil>> stencils;
    std::vector<uint32_t> received;
};

inline void FakeStencil::RemoveFromParent(int32_t) { manager->Remove(this); }

// The document target: the document record, the rest handed to the canvas.
class ReplayDocumentTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        received.push_back(message);
        // The document record is answered by writing the record pointer into the caller's slot.
        // Every other message goes to the canvas, or is answered with 0 when there is none.
        if (message == kMsgGetDocumentRecord) {
            *gMessagePointer<CProjectInfo*>(value) = record;
            return 0;
        }
        return canvas ? canvas->OnMessage(message, sender, value, isCommand) : 0;
    }
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (uint32_t m : received) n += m == message;
        return n;
    }
    CProjectInfo* record = nullptr;
    CCanvas* canvas = nullptr;
    std::vector<uint32_t> received;
};

// What undo must restore.
struct DocumentState {
    struct Entry {
        int32_t kind = 0;
        std::string name;
        float opacity = 0.0f;
        int32_t visible = 0;
        int32_t blend = 0;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<CPaintCell> cells;
    };
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Entry> entries;
    std::vector<std::pair<uint32_t, std::string>> stencils;

    // Non-paint entries keep zero size and no cells, so for them only kind, name and properties
    // are compared.
    static DocumentState Of(CCanvas& canvas, const FakeStencilManager* stencilManager)
    {
        DocumentState s;
        s.width = canvas.width;
        s.height = canvas.height;
        CLayerManager& layers = canvas.GetLayers();
        for (int32_t i = 0; i < layers.GetCount(); ++i) {
            CLayerBase* e = layers.GetLayer(i);
            Entry entry;
            entry.kind = e->GetKind();
            entry.name = e->GetName().ToUtf8();
            entry.opacity = e->GetOpacity();
            entry.visible = e->IsVisible();
            entry.blend = e->GetBlendMode();
            if (CLayer* layer = CLayerManager::AsPaintLayer(e)) {
                entry.width = layer->GetWidth();
                entry.height = layer->GetHeight();
                entry.cells.reserve(size_t(entry.width) * size_t(entry.height));
                CPaintCellNav nav(&layer->cells, nullptr);
                for (int32_t y = 0; y < nav.height; ++y) {
                    nav.SeekRow(y);
                    for (int32_t x = 0; x < nav.width; ++x) {
                        // Where the navigator gives no cell, a default CPaintCell is recorded, so
                        // each row still has width entries.
                        const CPaintCell* c = nav.NextCell();
                        entry.cells.push_back(c ? *c : CPaintCell{});
                    }
                }
            }
            s.entries.push_back(std::move(entry));
        }
        // Restored stencils are appended: the set counts, not the order.
        if (stencilManager)
            for (const auto& st : stencilManager->stencils) s.stencils.emplace_back(st->id, st->label);
        // Pairs sort by id, then by label, so snapshots compare as sets whatever order the
        // stencils were restored in.
        std::sort(s.stencils.begin(), s.stencils.end());
        return s;
    }

    // Empty when equal, else the first difference.
    std::string DifferenceFrom(const DocumentState& o) const
    {
        // The checks run in this order: canvas size, entry count, each entry's fields and cells,
        // then stencils. Only the first difference found is reported.
        if (width != o.width || height != o.height)
            return "size " + std::to_string(width) + "x" + std::to_string(height) + " vs " + std::to_string(o.width) +
                   "x" + std::to_string(o.height);
        if (entries.size() != o.entries.size())
            return "entries " + std::to_string(entries.size()) + " vs " + std::to_string(o.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& a = entries[i];
            const Entry& b = o.entries[i];
            const std::string at = "entry " + std::to_string(i) + ": ";
            if (a.kind != b.kind) return at + "kind " + std::to_string(a.kind) + " vs " + std::to_string(b.kind);
            if (a.name != b.name) return at + "name '" + a.name + "' vs '" + b.name + "'";
            // Opacity is compared exactly, with no tolerance.
            if (a.opacity != b.opacity || a.visible != b.visible || a.blend != b.blend) return at + "properties";
            if (a.width != b.width || a.height != b.height) return at + "layer size";
            // The flat index becomes x,y by the layer width. For example, width 4 and index 9 give
            // "1,2". The zero-width guard only keeps the divisor from being zero.
            for (size_t c = 0; c < a.cells.size(); ++c)
                if (!SameCell(a.cells[c], b.cells[c]))
                    return at + "cell " + std::to_string(c % size_t(a.width ? a.width : 1)) + "," +
                           std::to_string(c / size_t(a.width ? a.width : 1)) + " " + Describe(a.cells[c]) + " vs " +
                           Describe(b.cells[c]);
        }
        // Stencils are compared after all entries, so a layer difference hides a stencil
        // difference.
        if (stencils != o.stencils) return "stencils";
        return "";
    }
};

// A document of w x h with one paint layer, its history in folder.
struct ReplayDocument {
    ReplayDocument(int32_t w, int32_t h) : host(&undo), record(w, h, u"test", u"", nullptr)
    {
        gSetBackboneTarget(&documentTarget);
        gSetBackdropTarget(&stencils);
        documentTarget.record = &record;
        documentTarget.canvas = &canvas;
        canvas.SetHost(&host);
        // EXPECT_EQ does not stop the constructor, so the later steps still run after a failed
        // one.
        EXPECT_EQ(canvas.Init(), 0);
        EXPECT_EQ(canvas.InitialiseFromInfo(&record), 0);
        undo.SetDocument(&record);
        // The history is initialised last, with the document's size and the canvas already built
        // from the record.
        EXPECT_EQ(undo.Initialise(w, h, &canvas), 0);
    }
    ~ReplayDocument()
    {
        // The history is cleared while the targets are still registered, before they are unset.
        undo.Clear();
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }
    DocumentState State() { return DocumentState::Of(canvas, &stencils); }
    CLayerManager& Layers() { return canvas.GetLayers(); }
    CLayer* Paint(int32_t index) { return CLayerManager::AsPaintLayer(Layers().GetLayer(index)); }

    // One paint step on a layer as a stroke makes it: blocks saved before the cells under rect change.
    void Stroke(int32_t index, const gCRect& rect, const CPaintCell& value)
    {
        CLayer* layer = Paint(index);
        ASSERT_NE(layer, nullptr);
        // The header names the layer index the following blocks belong to.
        undo.SetRecordHeader(UndoPaintBlocks, uint32_t(index));
        CPaintCellNav cells(&layer->cells, nullptr);
        CStrokeContext context;
        context.cells = &cells;
        // Blocks are marked through the layer's cells while those cells still hold their old
        // values; filling first would give the history the new ones.
        undo.MarkBlocksInRect(rect, &context);
        CPaintCellNav area(&layer->cells, &rect);
        area.Fill(&value);
        // Flushing closes this step's record, so each Stroke call makes one paint step.
        undo.FlushBlock();
    }

    // Declared first, so it is built before host takes its address and destroyed after host.
    CEKXUndoManager undo;
    UndoForwardingHost host;
    CProjectInfo record;
    ReplayDocumentTarget documentTarget;
    FakeStencilManager stencils;
    // Declared last, so the canvas is destroyed first, before the stencil manager, document
    // target, record, host and history it uses.
    CCanvas canvas;
};

} // namespace testsupport
