// Scrolling the table, the wheel and hover tracking.
#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/tables/CTableWidget.h"

namespace {

// Keeps a position within 0 to content minus view. The lower bound is checked last, so content
// shorter than the view gives 0; for example content 1000, view 300 and position 800 give 700.
int32_t ClampPosition(int64_t position, int64_t content, int32_t view)
{
    const int64_t last = content - view;
    if (position > last) position = last;
    if (position < 0) position = 0;
    return int32_t(position);
}

// A NaN fails both comparisons and becomes 0.
float Clamp01(float f) { return f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f); }

} // namespace

// Stores the clamped position, then shifts the cached pixels by the old position minus the new one
// and redraws the uncovered strip. It notifies even when the position did not change. An error
// from ScrollBand is returned without notifying.
int32_t CTableWidget::ScrollTo(int32_t position, int32_t flush)
{
    const int32_t content = ScrollableHeight();
    const int32_t old = scrollPosition;
    scrollPosition = ClampPosition(position, content, GetHeight());
    // The delta is old minus new: scrolling down by 20 gives -20, which moves the cached rows up.
    if (int32_t rc = ScrollBand(0, content, old - scrollPosition, 1, flush)) return rc;
    return Notify(kMsgTableScrolled, flush);
}

// Moves the band of cache rows from top to top plus height by delta rows. Source and destination
// are clipped to the view, the overlapping part is copied, and the strip left uncovered is
// rendered (or zeroed when render is 0). The area covered by source and destination together is
// then invalidated.
int32_t CTableWidget::ScrollBand(int32_t top, int32_t height, int32_t delta, int32_t render, int32_t flush)
{
    const int64_t view = GetHeight(), width = GetWidth();
    // Nothing moves when delta is 0, when the band starts below the view, or when the moved band
    // ends above it.
    if (delta == 0 || top >= view || int64_t(top) + height + delta <= 0) return kResultSuccess;
    // s0 to s1 are the source rows and d0 to d1 the destination rows, kept in 64 bits so top plus
    // height plus delta cannot overflow.
    int64_t s0 = top, s1 = int64_t(top) + height, d0 = int64_t(top) + delta, d1 = s1 + delta;
    // Each clip trims both ranges by the same amount. For example, with top 0, height 1000, delta
    // -20 and view 300, the clips give a copy of rows 20 to 300 into rows 0 to 280.
    if (s0 < 0) {
        d0 -= s0;
        s0 = 0;
    }
    if (d1 > view) {
        s1 -= d1 - view;
        d1 = view;
    }
    if (d0 < 0) {
        s0 -= d0;
        d0 = 0;
    }
    if (s1 > view) {
        d1 -= s1 - view;
        s1 = view;
    }
    // Clipping can make the range empty or negative; n is kept at 0 or more.
    const int64_t n = s1 - s0 > 0 ? s1 - s0 : 0;
    if (n > 0 && cache.allocated) {
        const gCRect from{0, int32_t(s0), int32_t(width), int32_t(s1)};
        const gCRect to{0, int32_t(d0), int32_t(width), int32_t(d0 + n)};
        CImNav src(&cache, &from);
        CImNav dst(&cache, &to);
        if (!src.pixels || !dst.pixels) return kResultNoMemory;
        if (gCopyNav(&dst, &src) != kResultSuccess) return kResultNoMemory;
    }
    // In the example above (delta -20), the exposed strip is rows 280 to 300. With delta +20 it is
    // rows 0 to 20 (s0 to d1 minus n).
    int64_t e0 = delta > 0 ? s0 : (d1 > 0 ? d1 : 0);
    int64_t e1 = delta > 0 ? d1 - n : s1;
    if (e0 < 0) e0 = 0;
    if (e1 > view) e1 = view;
    if (e1 > e0 && cache.allocated) {
        const gCRect exposed{0, int32_t(e0), int32_t(width), int32_t(e1)};
        if (render) {
            if (int32_t rc = RenderRange(&exposed)) return rc;
        } else {
            CImNav nav(&cache, &exposed);
            if (!nav.pixels) return kResultNoMemory;
            nav.Fill(0);
        }
    }
    // The union of source and destination is invalidated even when the cache is not allocated.
    const gCRect changed = delta > 0 ? gCRect{0, int32_t(s0), int32_t(width), int32_t(d1)}
                                     : gCRect{0, int32_t(d0), int32_t(width), int32_t(s1)};
    InvalidateChildRect(&changed, flush);
    return kResultSuccess;
}

int32_t CTableWidget::ScrollUpPixel(int32_t flush) { return ScrollTo(scrollPosition - 1, flush); }
int32_t CTableWidget::ScrollDownPixel(int32_t flush) { return ScrollTo(scrollPosition + 1, flush); }
int32_t CTableWidget::ScrollUpRow(int32_t flush) { return ScrollTo(scrollPosition - rowHeight, flush); }
int32_t CTableWidget::ScrollDownRow(int32_t flush) { return ScrollTo(scrollPosition + rowHeight, flush); }

int32_t CTableWidget::ScrollUpPage(int32_t flush)
{
    // A page keeps one row of overlap: with a view of 300 and rows of 20, it moves 14 rows, which
    // is 280 pixels.
    return ScrollTo(scrollPosition - rowHeight * (GetHeight() / rowHeight - 1), flush);
}

int32_t CTableWidget::ScrollDownPage(int32_t flush)
{
    return ScrollTo(scrollPosition + rowHeight * (GetHeight() / rowHeight - 1), flush);
}

// Both ignore their argument: they flush and count every row.
int32_t CTableWidget::ScrollToTop(int32_t) { return ScrollToFraction(0.0f, -1, 1); }
int32_t CTableWidget::ScrollToBottom(int32_t) { return ScrollToFraction(1.0f, -1, 1); }

// The content here is rowCount times rowHeight, not ScrollableHeight. For example, fraction 0.5,
// content 1000 and view 300 give position 350.
int32_t CTableWidget::ScrollToFraction(float fraction, int32_t rowCount, int32_t flush)
{
    if (rowCount == -1) rowCount = rows.Count();
    fraction = Clamp01(fraction);
    const int64_t content = int64_t(rowCount) * rowHeight;
    const int32_t view = GetHeight();
    int32_t position = 0;
    if (content > view && fraction != 0.0f) position = int32_t(std::nearbyint(fraction * float(content - view)));
    return ScrollTo(position, flush);
}

// The thumb's y offset is taken over the free track length. With track 200, thumb 50 and y 75, the
// fraction is 0.5.
int32_t CTableWidget::ScrollToThumb(int32_t track, int32_t thumb, const gCPoint* point, int32_t flush)
{
    const int32_t content = ScrollableHeight(), view = GetHeight();
    if (content <= view || point->y <= 0) return ScrollTo(0, flush);
    const float fraction = Clamp01(float(point->y) / float(track - thumb));
    if (fraction == 0.0f) return ScrollTo(0, flush);
    return ScrollTo(int32_t(std::nearbyint(fraction * float(content - view))), flush);
}

// A row above the view is scrolled to the top, and a row reaching the view's bottom is scrolled so
// that it ends there. Otherwise, if the last row ends above the view's bottom, the view is
// scrolled to the end so that no gap shows.
int32_t CTableWidget::ScrollRowIntoView(int32_t row, int32_t flush)
{
    const int32_t view = GetHeight();
    const int32_t content = ScrollableHeight();
    if (content <= view) return ScrollTo(0, flush);
    const int64_t top = RowContentTop(row) - scrollPosition;
    if (top < 0) return ScrollTo(int32_t(RowContentTop(row)), flush);
    if (top + RowSpan(row) >= view) return ScrollTo(int32_t(RowContentTop(row) + RowSpan(row) - view), flush);
    if (RowContentTop(rows.Count()) - scrollPosition < view) return ScrollTo(content - view, flush);
    return kResultSuccess;
}

// Gives the position in view heights, not a fraction of the scroll range: position 600 in a view
// of 300 gives 2.0. It is 0 when the rows fit or the view has no height.
float CTableWidget::GetScrollRatio(int32_t rowCount)
{
    if (rowCount == -1) rowCount = rows.Count();
    const int32_t view = GetHeight();
    if (int64_t(RowBottom(rowCount - 1)) - view < 0 || view == 0) return 0.0f;
    return float(scrollPosition) / float(view);
}

float CTableWidget::GetVisibleRatio(int32_t rowCount)
{
    if (rowCount == -1) rowCount = rows.Count();
    const int32_t bottom = RowBottom(rowCount - 1);
    // With no rows (bottom 0), everything counts as visible.
    if (bottom <= 0) return 1.0f;
    const float ratio = float(GetHeight()) / float(bottom);
    return ratio < 1.0f ? ratio : 1.0f;
}

int32_t CTableWidget::GetScrollThumbSize(int32_t track)
{
    const int64_t content = int64_t(rows.Count()) * rowHeight;
    const int32_t view = GetHeight();
    // Thumb length is proportional to the view: a track of 200, view 300 and content 1000 give 60.
    return view < content ? int32_t(int64_t(track) * view / content) : track;
}

int32_t CTableWidget::GetScrollThumbPos(int32_t track, int32_t thumb)
{
    const int64_t content = int64_t(rows.Count()) * rowHeight;
    const int32_t view = GetHeight();
    if (view >= content) return 0;
    // For example, position 350 with 140 pixels of free track and 700 of scroll range gives 70.
    // The result is capped at the track's end.
    const int64_t pos = int64_t(scrollPosition) * (track - thumb) / (content - view);
    return pos < track - thumb ? int32_t(pos) : track - thumb;
}

// ---- The wheel ----

CWidget* CTableWidget::CurrentRolloverWidget()
{
    // Read from the root every time: the root forgets a widget when it is destroyed, a copy would not.
    auto* root = dynamic_cast<CBackdrop*>(GetRoot());
    return root ? root->GetRolloverWidget() : nullptr;
}

// When the pointer is over another widget that takes focus, the wheel is left to it and handledBy
// is not set. A delta below 1, including 0, scrolls down by wheelStep rows.
int32_t CTableWidget::ScrollByWheel(CWidget** handledBy, int32_t delta, const gCPoint*)
{
    CWidget* rollover = CurrentRolloverWidget();
    if (rollover && rollover != this && rollover->GetTakesFocus()) return kResultSuccess;
    const int32_t step = rowHeight * wheelStep;
    const int32_t rc = ScrollTo(delta < 1 ? scrollPosition + step : scrollPosition - step, 1);
    *handledBy = this;
    return rc;
}

int32_t CTableWidget::OnMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* local)
{
    return ScrollByWheel(handledBy, delta.y, local);
}

// ---- Hover ----

int32_t CTableWidget::PointerRow()
{
    CAppBase* app = CAppBase::Get();
    // The root's rollover widget decides whether the pointer is over this table.
    if (!app || CurrentRolloverWidget() != this) return kNoHoverRow;
    gCPoint p{};
    app->GetCursorPosition(&p);
    ScreenToLocalPoint(p);
    return RowAtY(p.y);
}

void CTableWidget::InvalidateRowBand(int32_t row, int32_t flush)
{
    // With no row to repaint, only the flush that was asked for is done.
    if (row == kNoHoverRow) {
        if (flush) Flush();
        return;
    }
    const gCRect band = RowBand(row);
    InvalidateChildRect(&band, flush);
}

// Polls the pointer. The old row is invalidated without a flush and the new one with a flush.
int32_t CTableWidget::OnHeartbeat()
{
    if (!hoverHighlight) return kResultSuccess;
    const int32_t row = PointerRow();
    if (row == hoverRow) return kResultSuccess;
    InvalidateRowBand(hoverRow, 0);
    hoverRow = row;
    InvalidateRowBand(hoverRow, 1);
    return kResultSuccess;
}

void CTableWidget::SetHoverHighlight(int32_t on, int32_t flush)
{
    hoverHighlight = on;
    if (!on) InvalidateRowBand(hoverRow, flush);
    // Cleared either way, so the next heartbeat sees a change and repaints the row under the
    // pointer.
    hoverRow = kNoHoverRow;
}

uint32_t* CTableWidget::GetHoverColour(uint32_t* out) const
{
    *out = hoverColour;
    return out;
}

void CTableWidget::SetHoverColour(uint32_t colour, int32_t flush)
{
    hoverColour = colour;
    // Clearing hoverRow makes the next heartbeat invalidate the hovered row, which is then drawn
    // in the new colour.
    hoverRow = kNoHoverRow;
    if (flush) Flush();
}
