#pragma once
// CLayerStackOwner: what the layer stack needs of the canvas that embeds it (and, through the
// canvas, of the application): the canvas size, the paint undo step of whole-layer changes, the
// redraw of one layer's area, the working-layer state, the undo history, texts, resource grain and
// the clipboard test. The document canvas and the preview canvas implement it; the defaults describe
// a canvas without history, texts, resources or clipboard.
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"

class CImage;
class CImage8;
class CLayer;
class CLayerUndoRecorder;
class CPaintCellMap;

class CLayerStackOwner {
public:
    virtual ~CLayerStackOwner() = default;

    virtual int32_t GetCanvasWidth() const = 0;
    virtual int32_t GetCanvasHeight() const = 0;
    // 1 for a preview canvas: its layers neither pool nor delete the grain they are given.
    virtual int32_t IsPreview() const { return 0; }

    // A paint undo step around a change of many cells of the layer at layerIndex: open it, save the
    // old cells of rect (read from cells) into it, close it.
    virtual void BeginPaintUndo(int32_t layerIndex) { (void)layerIndex; }
    virtual void SaveUndoBlocks(CPaintCellMap* cells, const gCRect* rect)
    {
        (void)cells;
        (void)rect;
    }
    virtual void CommitPaintUndo() {}

    // Runs job for bands 0 .. count - 1 and returns when all are done (whole-layer cell walks that
    // split their rows): by default one after the other on the calling thread; the document canvas
    // spreads them over its render threads. UI thread only.
    virtual void RunBands(int32_t count, const std::function<void(int32_t band)>& job)
    {
        for (int32_t band = 0; band < count; ++band) job(band);
    }

    // Redraws what a layer covers (a full redraw when its paper shows). 0 or a result code.
    virtual int32_t RedrawLayerArea(CLayer* layer)
    {
        (void)layer;
        return 0;
    }

    // Non-zero while strokes paint through the working layer under the stencil mask.
    virtual int32_t IsWorkingLayerOn() const { return 0; }
    // The 8-bit stencil mask (one byte per canvas pixel), or null.
    virtual CImage8* GetStencilMask() { return nullptr; }

    // The document's undo history, or null when nothing is recorded.
    virtual CLayerUndoRecorder* GetLayerUndo() { return nullptr; }

    // The language text of a text id (progress titles, the group name base).
    virtual gCString GetText(int64_t textId)
    {
        (void)textId;
        return gCString();
    }

    // Ownership of the images the owner hands out: an image whose shared flag (gCResourceObject) is
    // set belongs to the application's image cache or pool, which outlives the stack; no layer, no
    // texture pool and no stack operation ever deletes it. An image whose flag is clear is the
    // caller's: it deletes it, or hands it to a layer (which passes it to the stack's pool).

    // The cached 8-bit image resource id of the application (80 is the built-in grain), or null.
    // The cache's images carry the shared flag.
    virtual CImage8* GetImage8Resource(int32_t id);
    // Whether the application's image pool holds an image at this address. The address comes from
    // an undo record and is only compared, never followed.
    virtual int32_t HoldsApplicationImage(const void* address) const
    {
        (void)address;
        return 0;
    }
    // Loads a file relative to the program folder ("Canvases:name") into image; 0 or a result code.
    virtual int32_t LoadRelativeImage(const gCString& relativePath, CImage8* image);

    // The clipboard: the id of the registered layer format (0 when not registered) and whether the
    // clipboard offers a format.
    virtual uint32_t GetLayerClipboardFormat() const { return 0; }
    virtual int32_t IsClipboardFormatAvailable(uint32_t format) const
    {
        (void)format;
        return 0;
    }
    // One block of a format to and from the clipboard: 0; 2 when the clipboard holds none of that
    // format; 24 when the clipboard fails.
    [[nodiscard]] virtual int32_t SetClipboardBlock(uint32_t format, std::vector<uint8_t> block)
    {
        return (void)format, (void)block, 24;
    }
    [[nodiscard]] virtual int32_t GetClipboardBlock(uint32_t format, std::vector<uint8_t>* out)
    {
        return (void)format, (void)out, 2;
    }
    // The clipboard's picture: 0, 2 when there is none, or the clipboard's or decoder's code.
    [[nodiscard]] virtual int32_t GetClipboardImage(CImage* target)
    {
        return (void)target, 2;
    }
};
