// The table's geometry, its cache of rendered cells and its drawing.
#include <cmath>
#include <functional>
#include <new>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gBlurImage.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/widgets/tables/CTableWidget.h"

namespace {

// Saturates a 64-bit value into the 32-bit range, so row × height products in very long tables pin
// at the limits instead of wrapping.
int32_t Clamp32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v); }

// The colour with its alpha scaled by k from 0 to 255 (k + 1 over 256); red, green and blue kept.
uint32_t ScaleAlpha(uint32_t colour, uint32_t k)
{
    // (colour >> 8) holds the alpha in bits 16 to 23 with red and green below it. Multiplying by k
    // + 1 (at most 256) and keeping bits 24 up gives alpha × (k + 1) / 256; the lower channels add
    // less than one. Example: alpha 128 with k 127 gives 64; k 255 keeps the alpha and k 0 gives
    // 0.
    return (colour & 0x00FFFFFFu) | ((((colour >> 8) * (k + 1)) >> 24) << 24);
}

// Scales the pixels of one line of a content image for the column's fades.
void FadeLine(uint32_t* line, int32_t width, int32_t leftFade, int32_t rightFade)
{
    if (leftFade > 0) {
        const int32_t end = width < leftFade ? width : leftFade;
        // With leftFade 4 the first four pixels get factors 63, 127, 191 and 255; a line narrower
        // than the fade stops at its own width.
        for (int32_t x = 0; x < end; ++x) line[x] = ScaleAlpha(line[x], uint32_t(255 * (x + 1) / leftFade));
    }
    if (rightFade > 0) {
        // Ramps down to a transparent last pixel: with width 10 and rightFade 4, pixels 5 to 9 get
        // 255, 191, 127, 63 and 0.
        const int32_t start = width - 1 - rightFade > 0 ? width - 1 - rightFade : 0;
        for (int32_t x = start; x < width; ++x)
            line[x] = ScaleAlpha(line[x], uint32_t(255 * (width - 1 - x) / rightFade));
    }
}

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

} // namespace

// ---- Geometry ----

int64_t CTableWidget::RowContentTop(int32_t row) { return int64_t(row) * rowHeight; }

// Every row here spans rowHeight lines. IsRowVisible, RowBand, RedrawCell and Draw read tops and
// spans through these virtual functions, while RowBottom and RowAtY use rowHeight directly.
int32_t CTableWidget::RowSpan(int32_t) { return rowHeight; }

int32_t CTableWidget::ScrollableHeight() { return Clamp32(int64_t(rows.Count()) * rowHeight); }

// Negative for a row scrolled above the widget: rowHeight 16 and scrollPosition 40 put row 3 at 48
// − 40 = 8.
int32_t CTableWidget::RowTop(int32_t row) { return Clamp32(RowContentTop(row) - scrollPosition); }

// Inclusive last line: with the same numbers row 3 ends at 64 − 40 − 1 = 23.
int32_t CTableWidget::RowBottom(int32_t row) { return Clamp32((int64_t(row) + 1) * rowHeight - scrollPosition - 1); }

int32_t CTableWidget::RowAtY(int32_t y) { return Clamp32((int64_t(y) + scrollPosition) / rowHeight); }

int32_t CTableWidget::IsRowVisible(int32_t row)
{
    const int64_t top = RowContentTop(row) - scrollPosition;
    return top < GetHeight() && top > 1 - int64_t(RowSpan(row)) ? 1 : 0;
}

gCRect CTableWidget::RowBand(int32_t row)
{
    const int64_t top = RowContentTop(row) - scrollPosition;
    // Both edges are clamped before the intersection, so a row wholly off screen gives an empty
    // rectangle.
    const gCRect band{0, Clamp32(top), GetWidth(), Clamp32(top + RowSpan(row))};
    return band & WidgetArea();
}

int32_t CTableWidget::ContentOffset(int32_t column) const
{
    // The content image is the drawn width less the margin, so the margin lands on the justified
    // side. In a 100-pixel column with margin 8, content covers 8–100 when left-justified, 0–92
    // when right-justified and 4–96 when centred.
    switch (columns[column].justification) {
    case kJustifyRight: return 0;
    case kJustifyCentre: return cellMargin / 2;
    default: return cellMargin;
    }
}

// ---- The cache ----

int32_t CTableWidget::Prepare()
{
    const int32_t w = GetWidth(), h = GetHeight();
    // Snaps to a whole row (40 becomes 32 at rowHeight 16), then clamps to the last position that
    // still fills the widget. The lower clamp runs last, so a table shorter than the widget, whose
    // last position is negative, ends at 0.
    scrollPosition = rowHeight * (scrollPosition / rowHeight);
    const int64_t last = int64_t(rows.Count()) * rowHeight - h;
    if (scrollPosition > last) scrollPosition = Clamp32(last);
    if (scrollPosition < 0) scrollPosition = 0;
    if (int32_t rc = cache.SetSize(w, h)) return rc;
    // Only a lone column can take its width from the widget, so its images are rebuilt for the new
    // size. With any other column count, RenderCell builds them when their count differs.
    if (columns.Count() == 1)
        if (int32_t rc = BuildColumnImages()) return rc;
    if (int32_t rc = RenderView()) return rc;
    // A nonzero answer from the listener stops the sequence and is returned.
    if (int32_t rc = Notify(kMsgTableRowsChanged, 0)) return rc;
    return Notify(kMsgTableColumnsChanged, 0);
}

void CTableWidget::FreeColumnImages()
{
    // The lists own their images: each is deleted before the lists are emptied.
    for (CImage* image : columnContentImages) delete image;
    for (CImage* image : columnCellImages) delete image;
    columnContentImages.Release();
    columnCellImages.Release();
}

namespace {

// Appends a new heap image of (w, h) to the list; 5 when it cannot be had.
int32_t AppendImage(gCArray<CImage*>& list, int32_t w, int32_t h)
{
    CImage* image = new CImage(w, h, kImageHeap);
    if (!image || !image->allocated || list.Add(image) != kResultSuccess) {
        delete image;
        return kResultNoMemory;
    }
    return kResultSuccess;
}

} // namespace

int32_t CTableWidget::BuildColumnImages()
{
    FreeColumnImages();
    // If a build fails, the lists stay shorter than the columns, and RenderCell tries the build
    // again.
    for (int32_t k = 0; k < columns.Count(); ++k) {
        const int32_t w = DrawnWidth(k);
        if (int32_t rc = AppendImage(columnContentImages, w - cellMargin > 1 ? w - cellMargin : 1, rowHeight)) return rc;
        if (int32_t rc = AppendImage(columnCellImages, w > 1 ? w : 1, rowHeight)) return rc;
    }
    return kResultSuccess;
}

int32_t CTableWidget::RenderView()
{
    const gCRect area = WidgetArea();
    return RenderRange(&area);
}

int32_t CTableWidget::RenderRange(const gCRect* rect)
{
    if (gRectIsEmpty(*rect) || !cache.allocated) return kResultSuccess;
    {
        CImNav nav(&cache, rect);
        if (!nav.pixels) return kResultNoMemory;
        // The range is cleared to transparent first, because a cell without shadow writes only its
        // content image's rectangle and would leave older pixels in the margins.
        nav.Fill(0);
    }
    int32_t first = ColumnAtX(rect->left);
    if (first < 0) {
        if (rect->left >= 0) return kResultSuccess; // right of every column
        first = 0;
    }
    const int32_t count = rows.Count();
    // Rows start under the range's top (0 above the table) and stop at the first whose top reaches
    // its bottom. Columns stop at the first starting at or right of its right edge.
    for (int32_t r = RowAtY(rect->top) > 0 ? RowAtY(rect->top) : 0; r < count && RowTop(r) < rect->bottom; ++r) {
        for (int32_t k = first; k < columns.Count() && ColumnLeft(k) < rect->right; ++k)
            if (int32_t rc = RenderCell(r, k, rect)) return rc;
    }
    return kResultSuccess;
}

int32_t CTableWidget::RenderContent(CTableRow* row, int32_t column, CImage* content, CTextRenderer* renderer,
                                    bool* wantsShadow)
{
    const CTableColumn& col = columns[column];
    *wantsShadow = false;
    // The column's image flag decides how the cell pointer is read: as a CImage here, as UTF-16
    // text below.
    if (col.imageColumn) {
        content->Clear();
        CImage* image = static_cast<CImage*>(row->cells[column]);
        const int32_t cw = content->width, ch = content->height;
        if (image && image->width > 0 && image->height > 0) {
            const int32_t iw = image->width, ih = image->height;
            int32_t pw = iw, ph = ih;
            // A larger image shrinks by the smaller ratio, keeping its aspect; a smaller one is
            // not enlarged. Example: 32×32 into 92×16 gives f = 0.5, so 16×16, which centred sits
            // at x 38, y 0.
            if (ih > ch || iw > cw) {
                const float rx = float(cw) / float(iw), ry = float(ch) / float(ih);
                const float f = rx <= ry ? rx : ry;
                pw = int32_t(std::nearbyint(float(iw) * f));
                ph = int32_t(std::nearbyint(float(ih) * f));
            }
            int32_t px = 0;
            if (col.justification == kJustifyCentre) px = (cw - pw) / 2;
            else if (col.justification == kJustifyRight) px = cw - pw;
            const int32_t py = (ch - ph) / 2;
            const gCRect place{px, py, px + pw, py + ph};
            // A thin image can round to size zero (1000×1 into 92×16 gives height 0). It is then
            // not drawn, though the shadow flag below is still set.
            if (pw > 0 && ph > 0) {
                CImNav dst(content, &place);
                int32_t rc = kResultSuccess;
                if (image->IsCompressed()) {
                    rc = pw == iw && ph == ih ? gCopyRLEToNav(&dst, image) : gScaleNavFromImage(&dst, image, false);
                } else {
                    CImNav src(image, nullptr);
                    if (!src.pixels || !dst.pixels) return kResultNoMemory;
                    rc = pw == iw && ph == ih ? gCopyNav(&dst, &src) : gScaleNav(&dst, &src, false);
                }
                if (rc) return rc;
            }
            *wantsShadow = imageShadow != 0;
        }
    } else {
        const char16_t* text = static_cast<const char16_t*>(row->cells[column]);
        // A null text cell renders as an empty string.
        if (int32_t rc = renderer->RenderText(gCString(text ? text : u""), content, 0)) return rc;
        *wantsShadow = textShadow != 0;
    }
    // Fades run on every line after rendering, so they cover images and text alike.
    if (col.leftFade != 0 || col.rightFade != 0) {
        CImNav nav(content, nullptr);
        if (!nav.pixels) return kResultNoMemory;
        for (int32_t y = 0; y < nav.height; ++y) FadeLine(nav.Row(y), nav.width, col.leftFade, col.rightFade);
    }
    return kResultSuccess;
}

int32_t CTableWidget::PlaceContent(int32_t column, CImage* content, CImage* scratch, bool shadow,
                                   const gCRect& cell, const gCRect* clip, int32_t x0, int32_t y0)
{
    if (shadow) return CompositeShadow(column, content, scratch, &cell, x0, y0);
    const int32_t left = x0 + ContentOffset(column);
    const gCRect dstRect = gCRect{left, y0, left + content->width, y0 + content->height} & *clip;
    if (gRectIsEmpty(dstRect)) return kResultSuccess;
    const gCRect srcRect = dstRect - gCPoint{left, y0};
    CImNav dst(&cache, &dstRect);
    CImNav src(content, &srcRect);
    if (!dst.pixels || !src.pixels) return kResultNoMemory;
    return gCopyNav(&dst, &src);
}

void CTableWidget::ConfigureRenderer(CTextRenderer* renderer, int32_t column, uint32_t colour)
{
    const CTableColumn& col = columns[column];
    renderer->justification = col.justification;
    renderer->colour = colour;
    // The mean of red, green and blue sets the light flag: black text gives 0, white gives 255;
    // light is 1 from 127 up.
    const uint32_t grey = (((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) / 3;
    renderer->light = grey > 126 ? 1 : 0;
}

int32_t CTableWidget::RenderCell(int32_t row, int32_t column, const gCRect* clip)
{
    if (!IsRow(row) || !IsColumn(column)) return kResultBadParameter;
    if (columnContentImages.Count() != columns.Count() || columnCellImages.Count() != columns.Count())
        if (int32_t rc = BuildColumnImages()) return rc;
    CImage* content = columnContentImages[column];
    CImage* scratch = columnCellImages[column];
    const int32_t x0 = ColumnLeft(column), y0 = RowTop(row);
    // The cell spans the column's drawn width (the scratch width) and one rowHeight, cut to the
    // clip.
    const gCRect cell = gCRect{x0, y0, x0 + scratch->width, y0 + rowHeight} & *clip;
    if (gRectIsEmpty(cell)) return kResultSuccess;
    CTableRow* r = rows[row];
    // Both renderers are shared by all cells, so justification, colour and offsets are set again
    // for each text cell. The colour is the row's colour for this column when it has one, else its
    // text colour.
    CTextRenderer* renderer = r->selected ? &selectedTextRenderer : &textRenderer;
    if (!columns[column].imageColumn) {
        ConfigureRenderer(renderer, column, column < r->cellColours.Count() ? r->cellColours[column] : r->textColour);
        renderer->offsetX = columns[column].textOffsetX;
        renderer->offsetY = columns[column].textOffsetY;
    }
    bool shadow = false;
    // Each column's content image is reused by every cell in it, so it holds only the cell
    // rendered last.
    if (int32_t rc = RenderContent(r, column, content, renderer, &shadow)) return rc;
    return PlaceContent(column, content, scratch, shadow, cell, clip, x0, y0);
}

int32_t CTableWidget::RenderCellShadow(int32_t column, const gCRect* area, int32_t cellX, int32_t cellY)
{
    if (!IsColumn(column) || column >= columnContentImages.Count() || column >= columnCellImages.Count())
        return kResultBadParameter;
    // Shadows whatever the column's content image holds, which is the cell last rendered in that
    // column.
    return CompositeShadow(column, columnContentImages[column], columnCellImages[column], area, cellX, cellY);
}

int32_t CTableWidget::CompositeShadow(int32_t column, CImage* content, CImage* scratch, const gCRect* area,
                                      int32_t x0, int32_t y0)
{
    const int32_t h = content->height, cw = content->width, sw = scratch->width;
    const int32_t ox = shadowOffset.x, oy = shadowOffset.y, m = cellMargin, d = ContentOffset(column);
    scratch->Clear();
    // When the offset reaches the content's height, or the cell width less the margin, the scratch
    // stays clear and nothing is written to the cache.
    if (h - Abs(oy) <= 0 || sw - m - Abs(ox) <= 0) return kResultSuccess;
    CImNav c(content, nullptr);
    CImNav s(scratch, nullptr);
    if (!c.pixels || !s.pixels) return kResultNoMemory;

    // The content's coverage, moved by the offset, as 16-bit values in the low half of the scratch.
    const int32_t sx0 = ox < 0 ? -ox : 0, sy0 = oy < 0 ? -oy : 0;
    // On an axis with a negative offset the window starts at −offset, and on every axis it shrinks
    // by the offset's size, so after the shift by dx and dy each value lands in the scratch.
    const gCRect from = gCRect{sx0, sy0, sx0 + sw - m - Abs(ox), sy0 + h - Abs(oy)} & gCRect{0, 0, cw, h};
    const int32_t dx = (ox > 0 ? ox : 0) + d, dy = oy > 0 ? oy : 0;
    for (int32_t y = from.top; y < from.bottom; ++y) {
        const int32_t ty = y + dy;
        if (ty < 0 || ty >= s.height) continue;
        const uint32_t* in = c.Row(y);
        uint32_t* out = s.Row(ty);
        for (int32_t x = from.left; x < from.right; ++x) {
            const int32_t tx = x + dx;
            // Alpha widened to 16 bits (255 → 65535, 128 → 32896) for gBlurImage16, whose failure
            // counts as lack of memory.
            if (tx >= 0 && tx < s.width) out[tx] = (in[x] >> 24) * 257;
        }
    }
    if (!gBlurImage16(scratch, shadowBlur, false)) return kResultNoMemory;

    // k holds the shadow alpha, scaled by shadowOpacity, in bits 16 to 23. For the default
    // 0x80000000 at opacity 255, k is 0x800000, so full coverage gives alpha 128 and coverage
    // 32896 gives (128 + 1) × 0x800000 >> 24 = 64.
    const uint32_t k = ScaleAlpha(shadowColour, uint32_t(shadowOpacity)) >> 8;
    const uint32_t rgb = shadowColour & 0x00FFFFFFu;
    CImNav target(&cache, area);
    if (!target.pixels) return gRectIsEmpty(*area) ? kResultSuccess : kResultNoMemory;
    // Each line in three runs: shadow left of the content, content over shadow, shadow right of it.
    const int32_t first = target.clip.left - x0;
    const int32_t begin = first > 0 ? first : 0;
    const int32_t end = first + target.width < sw ? first + target.width : sw;
    const int32_t ownBegin = begin > d ? begin : d;
    const int32_t ownEnd = end < d + cw ? end : d + cw;
    for (int32_t y = 0; y < target.height; ++y) {
        const int32_t cy = target.clip.top + y - y0;
        if (cy < 0 || cy >= h) continue;
        uint32_t* line = target.Row(y);
        const uint32_t* shade = s.Row(cy);
        const uint32_t* own = c.Row(cy);
        auto shadow = [&](int32_t x) { return rgb | (((((shade[x] >> 8) + 1) * k) >> 24) & 0xFF) << 24; };
        int32_t x = begin;
        for (; x < ownBegin && x < end; ++x) line[x - first] = shadow(x);
        for (; x < ownEnd; ++x) {
            const uint32_t p = own[x - d];
            const uint32_t pa = p >> 24;
            // Transparent content shows the shadow, opaque content replaces it, and partial alpha
            // blends over it. Every pixel of the run overwrites the cache.
            line[x - first] = pa == 0 ? shadow(x) : pa == 255 ? p : gOverRule(shadow(x), pa, p);
        }
        for (; x < end; ++x) line[x - first] = shadow(x);
    }
    return kResultSuccess;
}

// ---- Redrawing parts ----

int32_t CTableWidget::RedrawRow(int32_t row, int32_t flush)
{
    if (!IsRow(row)) return kResultBadParameter;
    // An off-screen row is neither rendered nor invalidated, but a requested flush still happens.
    if (!IsRowVisible(row)) {
        if (flush) Flush();
        return kResultSuccess;
    }
    const gCRect band = RowBand(row);
    if (int32_t rc = RenderRange(&band)) return rc;
    InvalidateChildRect(&band, flush);
    return kResultSuccess;
}

int32_t CTableWidget::RedrawCell(int32_t row, int32_t column, int32_t flush)
{
    if (!IsRow(row) || !IsColumn(column)) return kResultBadParameter;
    const int64_t top = RowContentTop(row) - scrollPosition;
    const int32_t left = ColumnLeft(column);
    // Uses the stored column width and the row's span, cut to the widget. The rectangle is cleared
    // before RenderCell, which copies only content.
    const gCRect cell = gCRect{left, Clamp32(top), Clamp32(int64_t(left) + GetColumnWidth(column)),
                               Clamp32(top + RowSpan(row))} &
                        WidgetArea();
    if (!gRectIsEmpty(cell) && cache.allocated) {
        {
            CImNav nav(&cache, &cell);
            if (!nav.pixels) return kResultNoMemory;
            nav.Fill(0);
        }
        if (int32_t rc = RenderCell(row, column, &cell)) return rc;
        // The invalidation does not flush; one flush follows when asked, even when the cell is off
        // screen.
        InvalidateChildRect(&cell, 0);
    }
    if (flush) Flush();
    return kResultSuccess;
}

// ---- Drawing ----

void CTableWidget::DrawLine(uint32_t* target, const uint32_t* cached, int32_t count, uint32_t c, int32_t alpha)
{
    const bool scale = alpha != 255;
    // With an opaque background the target's old pixel is never read. Otherwise the background and
    // then the cached pixel are composited in turn onto it. An alpha below 255 first scales each
    // cached pixel.
    if (c >> 24 == 0xFF) {
        for (int32_t x = 0; x < count; ++x) {
            const uint32_t s = scale ? ScaleAlpha(cached[x], uint32_t(alpha)) : cached[x];
            target[x] = gMixRule(c, s >> 24, s);
        }
        return;
    }
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t s = scale ? ScaleAlpha(cached[x], uint32_t(alpha)) : cached[x];
        gPixelProc(target + x, c);
        gPixelProc(target + x, s);
    }
}

int32_t CTableWidget::DrawLines(const gCRect* local, CImageBase* image, int32_t alpha,
                               const std::function<uint32_t(int32_t, const CTableDrawColours&)>& background)
{
    if (alpha == 0) return kResultSuccess;
    // The row colours painted with alpha (solid on an opaque widget); the grid keeps its own alpha.
    const CTableDrawColours colours{ScaledColour(colour, alpha), ScaledColour(evenRowColour, alpha),
                                    ScaledColour(selectionColour, alpha), ScaledColour(hoverColour, alpha),
                                    ScaleAlpha(gridColour, uint32_t(alpha))};
    CImNav target(image, local);
    CImNav cached(&cache, local);
    if (!target.pixels || !cached.pixels) return kResultNoMemory;
    // The smaller of the two clipped areas is used, so neither image is overrun.
    const int32_t width = target.width < cached.width ? target.width : cached.width;
    const int32_t height = target.height < cached.height ? target.height : cached.height;
    for (int32_t y = 0; y < height; ++y)
        DrawLine(target.Row(y), cached.Row(y), width, background(cached.clip.top + y, colours), alpha);
    return kResultSuccess;
}

int32_t CTableWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha)
{
    const int32_t count = rows.Count();
    return DrawLines(local, image, alpha, [&](int32_t line, const CTableDrawColours& c) {
        const int32_t row = RowAtY(line);
        // Lines past the last row keep the banding but get no grid line.
        const int64_t left = row >= 0 && row < count ? RowContentTop(row + 1) - scrollPosition - line : -1;
        // Precedence goes grid line, then selection, then hover (kNoHoverRow matches no row), then
        // banding: even rows, starting at row 0, take the even colour, and odd rows take colour.
        if (gridLines && left == 1) return c.grid;
        if (IsRow(row) && rows[row]->selected) return c.selection;
        if (hoverHighlight && row == hoverRow && IsRow(row)) return c.hover;
        return (row & 1) ? c.odd : c.even;
    });
}
