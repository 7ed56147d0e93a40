/*
 * Keeps a list of pending canvas rectangles that never overlap and hands them out piece by piece.
 * Set seeds the list with whatever of the whole lies outside the shown part. TakeNext slices bands
 * of rows off the front rectangle, TakeWithin pulls out every pending cell inside an area, and
 * PutBack returns a piece to the front. AddOutside does every split, so the remainder never
 * overlaps what was taken.
 */
#include "app/canvas/CCanvasPendingRender.h"

#include <algorithm>

namespace {

bool IsEmpty(const gCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

gCRect Intersect(const gCRect& a, const gCRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

void CCanvasPendingRender::AddOutside(const gCRect& r, const gCRect& cut, std::vector<gCRect>& into)
{
    const gCRect c = Intersect(r, cut);
    if (IsEmpty(c)) {
        into.push_back(r);
        return;
    }
    // Above and below the cut over the whole width, then left and right of it beside it.
    const gCRect parts[4] = {{r.left, r.top, r.right, c.top},
                             {r.left, c.bottom, r.right, r.bottom},
                             {r.left, c.top, c.left, c.bottom},
                             {c.right, c.top, r.right, c.bottom}};
    // A cut flush with an edge of r leaves that band zero in height or width, so it is skipped.
    for (const gCRect& p : parts)
        if (!IsEmpty(p)) into.push_back(p);
}

void CCanvasPendingRender::Set(const gCRect& whole, const gCRect& shown)
{
    rects.clear();
    if (IsEmpty(whole)) return;
    AddOutside(whole, shown, rects);
}

int64_t CCanvasPendingRender::Pixels() const
{
    int64_t n = 0;
    for (const gCRect& r : rects) n += int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
    return n;
}

bool CCanvasPendingRender::TakeNext(int64_t maxPixels, gCRect* out)
{
    if (rects.empty() || !out) return false;
    gCRect& r = rects.front();
    // For example, maxPixels 5000 over a 300-wide rectangle gives 16 rows. A budget below the
    // width still gives one row, and a zero width cannot divide by zero.
    const int64_t rows = std::max<int64_t>(1, maxPixels / std::max(r.right - r.left, 1));
    if (rows >= r.bottom - r.top) {
        *out = r;
        rects.erase(rects.begin());
        return true;
    }
    *out = {r.left, r.top, r.right, r.top + int32_t(rows)};
    // The front rectangle shrinks in place, so the next call continues below this band.
    r.top = out->bottom;
    return true;
}

void CCanvasPendingRender::TakeWithin(const gCRect& area, std::vector<gCRect>* out)
{
    if (IsEmpty(area)) return;
    std::vector<gCRect> kept;
    for (const gCRect& r : rects) {
        const gCRect c = Intersect(r, area);
        if (IsEmpty(c)) {
            kept.push_back(r);
            continue;
        }
        if (out) out->push_back(c);
        // A rectangle wholly inside area adds nothing here and so drops out of the pending list.
        AddOutside(r, c, kept);
    }
    rects.swap(kept);
}

void CCanvasPendingRender::PutBack(const gCRect& piece)
{
    if (!IsEmpty(piece)) rects.insert(rects.begin(), piece);
}
