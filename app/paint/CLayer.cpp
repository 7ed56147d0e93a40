/*
 * Implements the paint layer's paper settings, grain image ownership, size and thumbnail
 * bookkeeping, and the paper exchange with a canvas record. Setters that change how the layer
 * looks raise gLayerAppearanceChanged. SetPaperTexture is the one path by which a grain image
 * enters the layer: it drops the old image through DropPaperTexture and offers an unpooled one to
 * the backbone. OnMessage routes the paper exchange to ExchangePaper, which either fills a
 * CCanvasInfo record or applies one through ApplyPaper, then refreshes the thumbnail and asks for
 * a full redraw. Merging runs CLayerMerge's prepare, run and commit steps in that order.
 */
#include "app/paint/CLayer.h"

#include <cmath>
#include <cstring>

#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayerMerge.h"
#include "app/paint/CLayerRowMath.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"

ThumbnailSize gLayerSize;

namespace {
// A private copy of an 8-bit image; null when memory runs out.
CImage8* CopyImage8(CImage8* source)
{
    // A null source or a source without pixels gives null.
    if (!source || !source->pixels) return nullptr;
    CImage8* copy = new CImage8(source->width, source->height);
    if (!copy) return nullptr;
    // A zero-sized copy may have no pixels. Only a positive size without pixels means the
    // allocation failed.
    if (!copy->pixels && source->width > 0 && source->height > 0) {
        delete copy;
        return nullptr;
    }
    CImNav8 from(source, nullptr);
    CImNav8 to(copy, nullptr);
    if (from.pixels && to.pixels) {
        // Rows are copied one at a time through the navigators, width bytes each (one byte per
        // pixel).
        for (int32_t y = 0; y < from.height; ++y) std::memcpy(to.Row(y), from.Row(y), size_t(from.width));
    }
    return copy;
}
} // namespace

float gGrainMagnification(float grainScale)
{
    // The function is piecewise linear in s = scale². For s from 0 to 0.25 it maps 0.5..1, and for
    // s from 0.25 to 1 it maps 1..4. Both pieces give 1 at s = 0.25. The default scale 0.5 gives s
    // = 0.25 and a magnification of 1; a scale of 1 gives 4.
    const float s = grainScale * grainScale;
    if (s < 0.25f) return 2.0f * s + 0.5f;
    return (s - 0.25f) / 0.75f * 3.0f + 1.0f;
}

uint32_t gScalePaperAlpha(uint32_t colour, float opacity)
{
    // The factor runs from 1 to 256. At opacity 1 it is 256, so the product equals colour with its
    // low byte cleared and the alpha is kept: 0xFFFFFFFA gives 0xFF. At opacity 0 it is 1, the
    // product is colour >> 8, and its top byte is 0.
    const uint32_t factor = uint32_t(gLayerRound(opacity * 255.0f)) + 1u;
    const uint32_t product = (colour >> 8) * factor; // the red and green bytes take part, as drawn
    return (colour & 0x00FFFFFFu) | (product & 0xFF000000u);
}

CLayer::CLayer()
{
    kind = kLayerKindPaint;
    blendMode = 0;
    visible = 1;
    opacity = 1.0f;
}

CLayer::~CLayer()
{
    // Frees the grain image when the layer owns it.
    DropPaperTexture();
}

void CLayer::DropPaperTexture()
{
    // Only an image flagged kResourceOwned is deleted; a pooled image stays with its pool. The
    // slot is cleared in every case.
    if (paperTexture && paperTexture->GetShared() == kResourceOwned) delete paperTexture;
    paperTexture = nullptr;
}

int32_t CLayer::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // A command applies the record and a query fills it. Every other message succeeds without
    // doing anything.
    if (message == kMsgExchangePaper)
        return ExchangePaper(gMessagePointer<CCanvasInfo>(value), isCommand == kMessageCommand ? 1 : 0);
    return kResultSuccess;
}

int32_t CLayer::ResizeCells(const CellResizeParams* params)
{
    if (!params) return kResultBadParameter;
    return cells.Resize(params);
}

int32_t CLayer::SetSize(int32_t width, int32_t newHeight)
{
    // The cells are resized first. If the thumbnail resize then fails, its code is returned while
    // the cells keep their new size.
    int32_t code = cells.SetSize(width, newHeight);
    if (code != kResultSuccess) return code;
    if (gLayerSize.width > 0 && gLayerSize.height > 0)
        code = SetThumbnailSize(gLayerSize.width, gLayerSize.height);
    return code;
}

int32_t CLayer::SetThumbnailSize(int32_t w, int32_t h)
{
    const int32_t code = thumbnail.SetSize(w, h);
    if (code != kResultSuccess) return code;
    // Marks the whole cell area dirty, so the next update redraws the entire thumbnail.
    dirtyRect = cells.rect;
    return kResultSuccess;
}

int32_t CLayer::CopyProperties(const CLayerBase& source)
{
    // Only a paint layer can copy from another paint layer.
    if (GetKind() != kLayerKindPaint || source.GetKind() != GetKind()) return kResultBadParameter;
    const CLayer* from = dynamic_cast<const CLayer*>(&source);
    if (!from) return kResultBadParameter; // a marker whose kind was set to 0 carries no paper or cells
    // The size is copied first, so a failed resize leaves every other property unchanged.
    int32_t code = SetSize(from->GetWidth(), from->GetHeight());
    if (code != kResultSuccess) return code;
    paperColour = from->paperColour;
    paperShine = from->paperShine;
    grainStrength = from->grainStrength;
    paperColourValue = from->paperColourValue;
    grainScale = from->grainScale;
    paperReserved = from->paperReserved;
    opacity = from->opacity;
    paperOpacity = from->paperOpacity;
    visible = from->visible;
    paperInThumbnail = from->paperInThumbnail;
    blendMode = from->blendMode;
    reliefCombine = from->reliefCombine;
    // A pooled image is shared by pointer. An owned image is deep-copied, unless it is already
    // this layer's. A source without an image clears this layer's image.
    if (from->paperTexture) {
        if (from->paperTexture->GetShared() != kResourceOwned) {
            SetPaperTexture(from->paperTexture);
        } else if (from->paperTexture != paperTexture) {
            // The source owns its image alone: sharing it would make two owners that both delete it.
            CImage8* copy = CopyImage8(from->paperTexture);
            if (!copy) return kResultNoMemory;
            SetPaperTexture(copy);
        }
    } else {
        DropPaperTexture();
    }
    // The paper and blend properties are already copied at this point, so a failed cell copy
    // returns with them changed.
    code = cells.CopyFrom(from->cells);
    if (code != kResultSuccess) return code;
    dirtyRect = cells.rect;
    const gCFPoint size = SizeAsFloats();
    return RefreshThumbnail(&size);
}

void CLayer::SetPaperColour(uint32_t colour)
{
    paperColour = colour;
    // Setting the flag makes every layer redraw its whole thumbnail at the next update.
    gLayerAppearanceChanged = 1;
}

void CLayer::SetPaperOpacity(float value)
{
    paperOpacity = value;
    gLayerAppearanceChanged = 1;
}

void CLayer::SetPaperName(const gCString& value)
{
    (void)paperName.Assign(value);
}

void CLayer::SetPaperTexture(CImage8* image)
{
    // The image already held stays: freeing it here would leave the layer pointing at freed memory.
    if (image == paperTexture) return;
    DropPaperTexture();
    paperTexture = image;
    // Only an owned image is offered to the pool; a pooled image is kept as given.
    if (image && image->GetShared() == kResourceOwned)
        (void)SendToBackbone(kMsgAdoptPaperTexture, this, gMessageValue(static_cast<gCResourceObject*>(image)));
}

int32_t CLayer::AddTilesToRegion(CRegion* region) { return cells.AddTilesToRegion(region); }

void CLayer::SetPaperStrength(float value)
{
    // Goes through SetPaperOpacity, so the appearance flag is raised before the document is marked
    // modified.
    SetPaperOpacity(value);
    (void)SendToBackbone(kMsgMarkModified, this, 0);
}

// The default strength of 0.5 gives 256.
int32_t CLayer::PaperFactor() const { return gLayerRound(grainStrength * 512.0f); }

void CLayer::AddDirtyRect(const gCRect& rect)
{
    // A rectangle of zero width or height counts as empty and is simply replaced. Otherwise the
    // dirty rectangle grows to the bounding box of both.
    if (dirtyRect.right == dirtyRect.left || dirtyRect.bottom == dirtyRect.top) {
        dirtyRect = rect;
        return;
    }
    if (rect.left < dirtyRect.left) dirtyRect.left = rect.left;
    if (rect.top < dirtyRect.top) dirtyRect.top = rect.top;
    if (rect.right > dirtyRect.right) dirtyRect.right = rect.right;
    if (rect.bottom > dirtyRect.bottom) dirtyRect.bottom = rect.bottom;
}

int32_t CLayer::ApplyPaper(const CCanvasInfo& record)
{
    grainScale = record.GetGrainScale();
    // Colour and opacity go through their setters only when they differ, so the appearance flag is
    // raised only on a real change.
    if (paperColour != record.GetPaperColour()) SetPaperColour(record.GetPaperColour());
    paperShine = record.GetPaperShine();
    paperColourValue = record.GetPaperColourValue();
    paperReserved = record.GetPaperReserved();
    grainStrength = record.GetGrainStrength();
    // The record holds opacity on a 0..255 scale; 255 maps to 1.0.
    const float x = float(record.GetPaperOpacity255()) / 255.0f;
    if (paperOpacity != x) SetPaperOpacity(x);
    CImage8* image = record.LoadGrain();
    // When the record has no grain image, the current texture stays.
    if (image) {
        if (record.GetKeepTexture()) {
            // Marked shared only for the hand-over, so it is not offered to the pool.
            const int32_t wasShared = image->GetShared();
            image->SetShared(kResourceShared);
            SetPaperTexture(image);
            image->SetShared(wasShared);
        } else {
            // Not restored here: the pool that adopted the image has marked it for good.
            SetPaperTexture(image);
        }
    }
    SetPaperName(record.GetPaperName());
    return kResultSuccess;
}

int32_t CLayer::ExchangePaper(CCanvasInfo* record, int32_t apply)
{
    // A null record counts as success, with nothing done.
    if (!record) return kResultSuccess;
    if (apply) {
        int32_t code = ApplyPaper(*record);
        if (code != kResultSuccess) return code;
        const gCFPoint size = SizeAsFloats();
        (void)RefreshThumbnail(&size);
        code = SendToBackbone(kMsgRedrawAll, this, 0);
        // A redraw that no handler takes is still treated as success.
        return code == kMessageNotMine ? kResultSuccess : code;
    }
    record->grainScale = grainScale;
    record->colour = int32_t(paperColour);
    record->shine = paperShine;
    record->secondMaterial = paperColourValue;
    record->extraValue = paperReserved;
    record->grainAmount = grainStrength;
    // Converts back to the record's 0..255 scale: 1.0 becomes 255.
    record->opacity = gLayerRound(paperOpacity * 255.0f);
    (void)record->grainName.Assign(paperName);
    // The record receives the pointer itself, so ownership stays with the layer or its pool.
    record->grainImage = paperTexture;
    return kResultSuccess;
}

int32_t CLayer::GrainStep() const
{
    // The default scale gives magnification 1 and a step of 65536; a scale of 1 gives 16384.
    return gLayerRound(65536.0f / gGrainMagnification(grainScale));
}

uint32_t CLayer::PaperColourAsDrawn() const
{
    return gScalePaperAlpha(paperColour, paperOpacity);
}

int32_t CLayer::MergeLayers(const CLayerList& layers, int32_t first, int32_t last, gCProgress* progress)
{
    CLayerMerge merge;
    // A nonzero code from Prepare is returned as is. A merge that is not ready has nothing to
    // merge and succeeds. Commit runs only after Run succeeds.
    if (int32_t rc = merge.Prepare(this, layers, first, last)) return rc;
    if (!merge.IsReady()) return kResultSuccess;
    if (int32_t rc = merge.Run(progress)) return rc;
    merge.Commit();
    return kResultSuccess;
}
