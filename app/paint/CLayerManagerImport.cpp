// Images into the current layer: replacing its cells by an image, and laying the tracing image over
// its paint as wet paint with one of five placements.
#include "app/paint/gCornerColours.h"
#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CLayerStackOwner.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

// Placements of the tracing image.
enum eImagePlacement : int32_t {
    kPlaceStretch = 0,
    kPlaceFit = 1,
    kPlaceFill = 2,
    kPlaceCentred = 3,
    kPlaceTiled = 4,
};

constexpr int32_t kImportBaseRelief = 60;

// The packed two-lane mix of p0 toward p1 by f / 256 (no transparent cases).
inline uint32_t LaneMix(uint32_t p0, uint32_t p1, uint32_t f)
{
    const uint32_t rb = ((((p1 & 0x00FF00FFu) - (p0 & 0x00FF00FFu)) * f) >> 8) + (p0 & 0x00FF00FFu);
    const uint32_t ag = ((((p1 & 0xFF00FF00u) >> 8) - ((p0 & 0xFF00FF00u) >> 8)) * f) + (p0 & 0xFF00FF00u);
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// The two-pixel mix: a transparent end contributes coverage only.
inline uint32_t Mix(uint32_t p0, uint32_t p1, uint32_t f)
{
    const uint32_t a0 = p0 >> 24;
    const uint32_t a1 = p1 >> 24;
    if (a0 == 0 && a1 == 0) return p0;
    if (a0 == 0) return (p1 & 0x00FFFFFFu) | (((a1 * f) >> 8) << 24);
    if (a1 == 0) return (p0 & 0x00FFFFFFu) | (((a0 * (256 - f)) >> 8) << 24);
    return LaneMix(p0, p1, f);
}

// Bilinear of four pixels; transparent pixels first take a neighbour's colour so that no dark fringe
// creeps in from their (meaningless) colour bytes.
uint32_t Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy)
{
    if (gBorrowTransparentCorners(p00, p01, p10, p11)) return 0;
    return LaneMix(LaneMix(p00, p01, fx), LaneMix(p10, p11, fx), fy);
}

// Where the image lies under the layer: 16.16 fixed point in 64 bits, so large images and canvases
// cannot overflow. One cell advances step image pixels; cell 0 samples at start.
struct ImagePlacement {
    int64_t stepX = 0;
    int64_t stepY = 0;
    int64_t startX = 0;
    int64_t startY = 0;
    int64_t spanX = 0; // the image's size in 16.16
    int64_t spanY = 0;
    bool tiled = false;
};

ImagePlacement PlaceImage(int32_t placement, float scaleSetting, int64_t iw, int64_t ih, int64_t wl, int64_t hl,
                          int64_t offsetX, int64_t offsetY)
{
    // Scale factor k from 0.5 to 4; one cell advances 1 / k image pixels.
    const float d = scaleSetting * scaleSetting;
    const float k = d < 0.25f ? 2.0f * d + 0.5f : (d - 0.25f) / 0.75f * 3.0f + 1.0f;
    const int64_t step = gLayerRound(65536.0f / k);

    ImagePlacement p;
    p.spanX = iw * 65536;
    p.spanY = ih * 65536;
    p.tiled = placement == kPlaceTiled;
    switch (placement) {
    case kPlaceStretch:
        p.stepX = (iw << 16) / wl;
        p.stepY = (ih << 16) / hl;
        break;
    case kPlaceFit:
    case kPlaceFill: {
        const int64_t a = (iw << 16) / wl;
        const int64_t b = (ih << 16) / hl;
        p.stepX = p.stepY = placement == kPlaceFit ? (a > b ? a : b) : (a < b ? a : b);
        p.startX = (p.spanX - wl * p.stepX) / 2;
        p.startY = (p.spanY - hl * p.stepY) / 2;
        break;
    }
    default:
        p.stepX = p.stepY = step;
        p.startX = (p.spanX - wl * step) / 2 - offsetX * step;
        p.startY = (p.spanY - hl * step) / 2 - offsetY * step;
        if (p.tiled) {
            p.startX %= p.spanX;
            if (p.startX < 0) p.startX += p.spanX;
            p.startY %= p.spanY;
            if (p.startY < 0) p.startY += p.spanY;
        }
        break;
    }
    return p;
}

// Where a layer row meets the image: on its top edge, its bottom edge, between two of its rows, or
// not at all (the row is left untouched).
enum eRowKind : int32_t { kRowTop, kRowBottom, kRowMiddle, kRowOutside };

// The image rows y0 and y1 (and the fraction fy between them) of a layer row.
struct SampleRow {
    int64_t y0 = 0;
    int64_t y1 = 0;
    uint32_t fy = 0;
    eRowKind kind = kRowOutside;
};

SampleRow SampleRowOf(const ImagePlacement& p, int64_t ih, int64_t y)
{
    int64_t sy = p.startY + y * p.stepY;
    if (p.tiled) sy %= p.spanY;
    SampleRow r;
    r.y0 = sy >> 16;
    r.y1 = r.y0 + 1;
    r.fy = uint32_t((sy >> 8) & 255);
    if (p.tiled && r.y1 == ih) r.y1 = 0;
    if (p.tiled) r.kind = kRowMiddle;
    else if (r.y1 == 0) r.kind = kRowTop;
    else if (r.y1 == ih) r.kind = kRowBottom;
    else if (r.y1 > 0 && r.y1 < ih) r.kind = kRowMiddle;
    return r;
}

// The image colour under layer cell x of a row; false where the cell lies outside the image. Along
// the image's edges the colour fades out with the distance covered.
bool SampleAt(CImNav& pixels, const ImagePlacement& p, int64_t iw, const SampleRow& row, int64_t x, uint32_t* out)
{
    const auto pixel = [&pixels](int64_t px, int64_t py) -> uint32_t { return pixels.Row(int32_t(py))[px]; };
    int64_t sx = p.startX + x * p.stepX;
    if (p.tiled) sx %= p.spanX;
    int64_t x0 = sx >> 16;
    int64_t x1 = x0 + 1;
    const uint32_t fx = uint32_t((sx >> 8) & 255);
    const uint32_t fy = row.fy;
    const int64_t y0 = row.y0;
    const int64_t y1 = row.y1;
    if (p.tiled) {
        if (x1 == iw) x1 = 0;
        if (x1 == 0) x0 = iw - 1;
        *out = Bilinear(pixel(x0, y0), pixel(x1, y0), pixel(x0, y1), pixel(x1, y1), fx, fy);
        return true;
    }
    if (!(x1 == 0 || x1 == iw || (x1 > 0 && x1 < iw))) return false;
    const bool left = x1 == 0;
    const bool right = x1 == iw;
    uint32_t c = 0;
    switch (row.kind) {
    case kRowTop:
        if (left) c = gScaleAlphaBy(pixel(0, 0), (((fy + 1) * fx) >> 8) + 1);
        else if (right) c = gScaleAlphaBy(pixel(x0, 0), (((256 - fx) * fy) >> 8) + 1);
        else c = gScaleAlphaBy(Mix(pixel(x0, 0), pixel(x1, 0), fx), fy + 1);
        break;
    case kRowBottom:
        if (left) c = gScaleAlphaBy(pixel(0, y0), (((256 - fy) * fx) >> 8) + 1);
        else if (right) c = gScaleAlphaBy(pixel(x0, y0), (((256 - fx) * (255 - fy)) >> 8) + 1);
        else c = gScaleAlphaBy(Mix(pixel(x0, y0), pixel(x1, y0), fx), 256 - fy);
        break;
    case kRowMiddle:
        if (left) c = gScaleAlphaBy(Mix(pixel(0, y0), pixel(0, y1), fy), fx + 1);
        else if (right) c = gScaleAlphaBy(Mix(pixel(x0, y0), pixel(x0, y1), fy), 256 - fx);
        else c = Bilinear(pixel(x0, y0), pixel(x1, y0), pixel(x0, y1), pixel(x1, y1), fx, fy);
        break;
    case kRowOutside: return false;
    }
    *out = c;
    return true;
}

// Lays an image colour on a cell as wet paint: the materials below thin out by its coverage.
void LayOnCell(CPaintCell* cell, uint32_t c)
{
    const uint32_t a = c >> 24;
    cell->colour = CompositeOver(cell->colour, c, &gGammaTable);
    cell->thickness = uint16_t(((256 - a) * cell->thickness) >> 8);
    cell->shine = uint8_t(((256 - a) * cell->shine) >> 8);
    cell->colourValue = uint8_t(((256 - a) * cell->colourValue) >> 8);
    cell->wetness = 65535;
}

} // namespace

int32_t CLayerManager::ImportImageIntoLayer(CImage* image)
{
    CLayerBase* entry = GetLayer(currentIndex);
    if (!entry) return kResultSuccess;
    CLayer* layer = AsPaintLayer(entry);
    if (!layer) return kResultBadParameter;
    CPaintCellMap* cells = layer->GetPaintCells();
    if (!image || !cells->valid || cells->TileCount() == 0) return kResultSuccess;
    {
        CImNav pixels(image, nullptr);
        if (!pixels.pixels) return kResultNoMemory;
        SendCommitStencilWork();
        // The picture replaces every cell. It is laid into cells of its own first, so that a tile
        // that cannot be made leaves the layer as it was.
        CPaintCellMap fresh;
        if (int32_t rc = fresh.SetSize(cells->Width(), cells->Height())) return rc;
        CPaintCellNav nav(&fresh, nullptr);
        const int32_t rc = image->width == cells->Width() && image->height == cells->Height() ? nav.CopyImage(pixels)
                                                                                            : nav.ScaleImage(pixels);
        if (rc != kResultSuccess) return rc;
        nav.Unlock();
        cells->SwapCells(fresh);
    }
    if (int32_t rc = layer->ApplyBaseRelief(kImportBaseRelief)) return rc;
    cells->FreeEmptyTiles();
    layer->SetVisible(1);
    layer->AddDirtyRect(gCRect{0, 0, layer->GetWidth(), layer->GetHeight()});
    UpdateGroupStates();
    return kResultSuccess;
}

int32_t CLayerManager::ApplyImageToLayer(CImage* image, int32_t placement, float scaleSetting, const int32_t offset[2])
{
    CLayerBase* entry = GetLayer(currentIndex);
    if (!entry) return kResultSuccess;
    CLayer* layer = AsPaintLayer(entry);
    if (!layer) return kResultBadParameter;
    CPaintCellMap* cells = layer->GetPaintCells();
    if (!image || !cells->valid || cells->TileCount() == 0) return kResultSuccess;
    if (placement < kPlaceStretch || placement > kPlaceTiled) return kResultBadParameter;

    const int64_t iw = image->width;
    const int64_t ih = image->height;
    const int64_t wl = layer->GetWidth();
    const int64_t hl = layer->GetHeight();
    if (iw <= 0 || ih <= 0 || wl <= 0 || hl <= 0) return kResultSuccess;
    const int64_t offsetX = offset ? offset[0] : 0;
    const int64_t offsetY = offset ? offset[1] : 0;

    {
        CImNav pixels(image, nullptr);
        if (!pixels.pixels) return kResultNoMemory;
        const ImagePlacement place = PlaceImage(placement, scaleSetting, iw, ih, wl, hl, offsetX, offsetY);

        if (owner) {
            const gCRect all{0, 0, OwnerWidth(), OwnerHeight()};
            owner->BeginPaintUndo(currentIndex);
            owner->SaveUndoBlocks(cells, &all);
            owner->CommitPaintUndo();
        }

        const gCRect whole{0, 0, int32_t(wl), int32_t(hl)};
        CPaintCellNav nav(cells, &whole);
        for (int64_t y = 0; y < hl; ++y) {
            const SampleRow row = SampleRowOf(place, ih, y);
            if (row.kind == kRowOutside) continue;
            nav.SeekRow(int32_t(y));
            for (int64_t x = 0; x < wl; ++x) {
                uint32_t c = 0;
                if (!SampleAt(pixels, place, iw, row, x, &c)) {
                    (void)nav.NextCell(); // the cell stays as it is
                    continue;
                }
                if (CPaintCell* cell = nav.NextCellForWrite((c >> 24) != 0)) LayOnCell(cell, c);
            }
        }
    }
    if (int32_t rc = layer->ApplyBaseRelief(kImportBaseRelief)) return rc;
    layer->SetVisible(1);
    layer->AddDirtyRect(gCRect{0, 0, layer->GetWidth(), layer->GetHeight()});
    UpdateGroupStates();
    return kResultSuccess;
}
