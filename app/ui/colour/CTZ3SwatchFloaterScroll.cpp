// The swatch floater's scrolling, moving, resizing and placement.
#include <algorithm>
#include <cmath>

#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/colour/CTZ3SwatchFloater.h"
#include "app/ui/panes/gPaneTabDrag.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"

namespace {

// Scrolls, moves, resizes and places the swatch floater. The list slides inside its parent
// viewport: its top is 0 at the start and negative once scrolled, and the thumb's offset on its
// track mirrors that top, so thumb size and position are recomputed after any change of list
// height or top. The thumb drag, the right-button list drag, the tab drag and the grip drag each
// run a held-pointer loop that updates widgets on every move. The tab drag, the first showing and
// window resizes also retarget the two slide animators, so a later slide starts from where the
// root stands.
CTZ3SwatchFloater* FloaterOf(int64_t user) { return gMessagePointer<CTZ3SwatchFloater>(user); }

// The slide animators move one pixel per this many milliseconds.
constexpr float kSlideStep = 0.5f;

// The horizontal edges of the panes at the bottom of the window that the floater parks between;
// a pane that is not there leaves its gap to the next one.
struct ParkingEdges {
    int32_t pickerRight = 0; // tool picker
    int32_t toolboxLeft = 0;
    int32_t toolboxRight = 0;
    int32_t colourLeft = 0; // colour picker
};

// A missing pane gives a null root, so FindPanel results can be passed straight in.
const CWidget* PaneRoot(const CTZ2Pane* pane) { return pane ? pane->root : nullptr; }

ParkingEdges EdgesOf(const CTZ2PanelHost* backdrop, int32_t parentWidth)
{
    const CWidget* picker = backdrop ? PaneRoot(backdrop->FindPanel(CTZ2PanelHost::ePanel::kToolPicker)) : nullptr;
    const CWidget* toolbox = backdrop ? PaneRoot(backdrop->FindPanel(CTZ2PanelHost::ePanel::kToolbox)) : nullptr;
    const CWidget* colour = backdrop ? PaneRoot(backdrop->FindPanel(CTZ2PanelHost::ePanel::kColourPicker)) : nullptr;
    ParkingEdges e;
    // With no tool picker the left gap starts at the window's left edge, 0.
    e.pickerRight = picker ? picker->frameRect.right : 0;
    e.colourLeft = colour ? colour->frameRect.left : parentWidth;
    // With no toolbox both of its edges fall on the colour picker's left edge, so the right gap is
    // empty and the left gap reaches the colour picker.
    e.toolboxLeft = toolbox ? toolbox->frameRect.left : e.colourLeft;
    e.toolboxRight = toolbox ? toolbox->frameRect.right : e.colourLeft;
    return e;
}

// The pane's top-left when it is centred in the gap [from, to].
int32_t CentreIn(int32_t from, int32_t to, int32_t width) { return from + (to - from) / 2 - width / 2; }

} // namespace

void CTZ3SwatchFloater::SetSlideTargets(gCPoint p)
{
    const float target[2] = {float(p.x), float(p.y)};
    const CWidgetPlacement* placement = root->GetPlacement();
    // Each animator restarts from the root's current placement, so it never jumps; an axis with no
    // animator is skipped.
    const float current[2] = {placement->xpos, placement->ypos};
    for (int32_t axis = 0; axis < 2; ++axis)
        if (CTimeStep* step = SlideAnimator(axis)) *step = CTimeStep(current[axis], target[axis], kSlideStep, 1.0f, 1);
}

// ---- Scrolling ---------------------------------------------------------------------------------

int32_t CTZ3SwatchFloater::UpdateThumbSize(int32_t flush)
{
    const CWidget* viewport = list->parent;
    const int32_t listH = list->GetHeight();
    const int32_t viewH = viewport ? viewport->GetHeight() : listH;
    // A list that fits its viewport, or a track with no length, needs no thumb.
    if (viewH >= listH || trackLength <= 0) {
        thumb->SetShown(0, flush);
        return kResultSuccess;
    }
    thumb->SetShown(1, 0);
    // Example: view 200, list 800, track 160 gives 40; a list of 3200 would give 10, raised to
    // kMinThumbHeight. The 64-bit product keeps large lists from overflowing.
    const int32_t height = std::max(kMinThumbHeight, int32_t(int64_t(viewH) * trackLength / listH));
    if (height == thumb->GetHeight()) return kResultSuccess;
    (void)thumb->SetHeight(height, 0);
    // The thumb image is redrawn from thumbImage at its new height only when the height changed.
    if (thumb->GetImage() && thumbImage) {
        (void)thumb->DecompressImage();
        (void)gDrawThreeSlice(thumb->GetImage(), thumbImage, false, true);
    }
    return thumb->RefreshEffects(flush);
}

int32_t CTZ3SwatchFloater::UpdateThumbPosition(int32_t flush)
{
    const CWidget* viewport = list->parent;
    const int32_t listH = list->GetHeight();
    const int32_t viewH = viewport ? viewport->GetHeight() : listH;
    if (viewH >= listH || trackLength <= 0) return kResultSuccess;
    const int32_t room = trackLength - thumb->GetHeight();
    const int64_t scrolled = std::abs(int64_t(list->frameRect.top));
    // The thumb's travel (room) is scaled by the share of the list scrolled past. Example: track
    // 160, thumb 40, room 120, list 800, view 200, list top -300: 5 + 120 * 300 / 600 = 65. The
    // cap keeps it at the track's end.
    const int32_t top = int32_t(std::min<int64_t>(kTrackMargin + room * scrolled / (listH - viewH), room + kTrackMargin));
    return thumb->SetY(top, flush);
}

// The list's top kept so that no gap shows below its end and it never starts below the viewport's top.
static void ClampListTop(CWidget* list)
{
    const int32_t viewH = list->parent ? list->parent->GetHeight() : list->GetHeight();
    const int32_t listH = list->GetHeight();
    // The bottom check runs first so that a list shorter than its viewport, moved down by it, is
    // put back at top 0 by the next line.
    if (list->frameRect.bottom < viewH) (void)list->SetY(viewH - listH, 0);
    if (list->frameRect.top > 0) (void)list->SetY(0, 0);
}

int32_t CTZ3SwatchFloater::SetListHeight(int32_t height, int32_t flush)
{
    (void)list->SetHeight(height, 0);
    ClampListTop(list);
    // Size before position: the position uses the thumb's new height.
    if (int32_t rc = UpdateThumbSize(0)) return rc;
    if (int32_t rc = UpdateThumbPosition(0)) return rc;
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::ScrollIntoView(CWidget* row, int32_t flush)
{
    if (!row) return kResultSuccess;
    const int32_t viewH = list->parent ? list->parent->GetHeight() : list->GetHeight();
    gCRect r = row->frameRect;
    list->LocalToParentRect(r);
    if (r.top > 0 && r.bottom <= viewH) return kResultSuccess;
    // The list moves the least it can: a row above the viewport is brought to its top, one below
    // it to its bottom. Example: view 200, row at 180..230 moves the list up by 30.
    if (r.top < 0) (void)list->MoveBy(0, -r.top, 0);
    else if (r.bottom > viewH) (void)list->MoveBy(0, -(r.bottom - viewH), 0);
    (void)UpdateThumbPosition(0);
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::ClampListAfterResize(int32_t flush)
{
    // Called on each step of a grip drag, so the list never shows a gap below its end while the
    // pane shrinks.
    ClampListTop(list);
    if (int32_t rc = LayoutFrame(0)) return rc;
    (void)PlaceHoverOverlay(nullptr);
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::DragThumb(int64_t user, CWidget* thumbWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ3SwatchFloater* floater = FloaterOf(user);
    if (handledBy) *handledBy = thumbWidget;
    CWidget* list = floater->list;
    const int32_t parentH = thumbWidget->parent ? thumbWidget->parent->GetHeight() : 0;
    // The lowest top the thumb may take, leaving kTrackMargin below it as above it.
    const int32_t max = parentH - thumbWidget->GetHeight() - kTrackMargin;
    const int32_t listH = list->GetHeight();
    const int32_t viewH = list->parent ? list->parent->GetHeight() : listH;
    const int32_t pressY = local ? local->y : 0;
    // From the press's own point to where the button came up.
    const gCPoint press = gPressOnScreen(thumbWidget, local);
    (void)gFollowHeldPointer({.backdrop = floater->GetBackdrop(), .capture = thumbWidget}, press, [&](gCPoint p, gCPoint) {
        if (thumbWidget->parent) thumbWidget->parent->ScreenToLocalPoint(p);
        const int32_t y = p.y;
        // The thumb keeps the point it was pressed at under the pointer; if max falls below the
        // margin the thumb stays at the margin.
        const int32_t newTop = std::clamp(y - pressY, kTrackMargin, std::max(kTrackMargin, max));
        if (newTop == thumbWidget->frameRect.top) return true;
        (void)thumbWidget->SetY(newTop, 0);
        // A thumb as long as its track has no travel: the list stays at its top.
        const float travel = float(max - kTrackMargin);
        // Example: margin 5, max 125, thumb top 65 gives 0.5; with view 200 and list 800 the list
        // top becomes -300.
        const float fraction = travel > 0.0f ? float(newTop - kTrackMargin) / travel : 0.0f;
        (void)list->SetY(int32_t(std::nearbyint(fraction * float(viewH - listH))), 1);
        return true;
    });
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::DragScrollList(int64_t user, CWidget* listWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ3SwatchFloater* floater = FloaterOf(user);
    const int32_t listH = listWidget->GetHeight();
    const int32_t viewH = listWidget->parent ? listWidget->parent->GetHeight() : listH;
    // A list that fits its viewport does not take the press: handledBy stays untouched.
    if (viewH >= listH) return kResultSuccess;
    if (handledBy) *handledBy = listWidget;
    // From the press's own point to where the button came up.
    const gCPoint press = gPressOnScreen(listWidget, local);
    const int32_t startY = press.y;
    const int32_t startTop = listWidget->frameRect.top;
    const int32_t minTop = viewH - listH;
    const CHeldLoop loop{.backdrop = floater->GetBackdrop(), .capture = listWidget, .button = eHeldButton::kSecondary};
    (void)gFollowHeldPointer(loop, press, [&](gCPoint p, gCPoint) {
        const int32_t y = p.y;
        // The list follows the pointer's vertical move from the press. Example: start top -100,
        // pointer 30 lower gives -70, kept between view minus list height and 0.
        const int32_t top = std::clamp(startTop + (y - startY), minTop, 0);
        if (top == listWidget->frameRect.top) return true;
        (void)listWidget->SetY(top, 0);
        (void)floater->UpdateThumbPosition(1);
        return true;
    });
    return kResultSuccess;
}

// ---- Moving and resizing -----------------------------------------------------------------------

int32_t CTZ3SwatchFloater::DragByTab(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ3SwatchFloater* floater = FloaterOf(user);
    CWidget* root = floater->root;
    if (handledBy) *handledBy = tabWidget;
    // The whole pane stays inside the window's width, and it can go down until only kVisibleStrip
    // pixels remain above the bottom edge, e.g. y at most 780 in an 800-high window; the outer max
    // puts a pane wider than the window at 0.
    return gDragPaneByTab(root, tabWidget, floater->GetBackdrop(), local, [floater, root](gCPoint p) {
        const int32_t parentW = root->parent ? root->parent->GetWidth() : p.x;
        const int32_t parentH = root->parent ? root->parent->GetHeight() : p.y;
        p.x = std::max(std::min(p.x, parentW - root->GetWidth()), 0);
        p.y = std::max(std::min(p.y, parentH - kVisibleStrip), 0);
        (void)root->SetPositionPoint(p, 1);
        floater->SetSlideTargets(p);
    });
}

int32_t CTZ3SwatchFloater::ResizeDrag(CWidget* grip, const gCPoint* local)
{
    gCCursorGuard hideCursors;
    const int32_t bottom = root->parent ? root->parent->GetHeight() : INT32_MAX;
    // From the press's own point to where the button came up.
    (void)gFollowHeldPointer({.backdrop = GetBackdrop(), .capture = grip}, gPressOnScreen(grip, local), [&](gCPoint p, gCPoint last) {
        if (p.y == last.y) return true;
        // The height follows the pointer's move since the previous point; the cap to the window's
        // bottom runs after the minimum, so a pane near the bottom edge can end up shorter than
        // kMinPaneHeight. Example: top 700, window 800, asked 150: raised to 180, then cut to 100.
        int32_t h = root->GetHeight() + (p.y - last.y);
        h = std::max(h, kMinPaneHeight);
        if (root->frameRect.top + h > bottom) h = bottom - root->frameRect.top;
        if (h == root->GetHeight()) return true;
        (void)root->SetHeight(h, 0);
        (void)ClampListAfterResize(1);
        return true;
    });
    return kPaneVeto;
}

// ---- Placement ---------------------------------------------------------------------------------

int32_t CTZ3SwatchFloater::OnShowing(int32_t, int32_t, int64_t param)
{
    // The placed value stays 1, so only the first showing places the floater; later showings keep
    // where the user left it.
    if (root->GetUserValue(kPlacedValue) == 0) {
        (void)root->SetUserValue(kPlacedValue, 1);
        CTZ2PanelHost* backdrop = PanelHost();
        // Beside the colour picker, overlapping its top-left corner a little.
        if (const CWidget* colour = backdrop ? PaneRoot(backdrop->FindPanel(CTZ2PanelHost::ePanel::kColourPicker)) : nullptr) {
            // Example: colour picker at left 900, top 500 and a 200 by 300 root give 750, 250, so
            // the root's bottom-right corner lies 50 pixels into the picker on each axis.
            const gCPoint p{colour->frameRect.left - root->GetWidth() + 50,
                            colour->frameRect.top - root->GetHeight() + 50};
            (void)root->SetPositionPoint(p, 0);
            SetSlideTargets(p);
        }
    }
    // Placement above still happens when the rebuild is skipped.
    if (param == 1) return kResultSuccess;
    return RebuildSwatches(0);
}

int32_t CTZ3SwatchFloater::OnCollapsing(int32_t collapse, int32_t)
{
    // Only collapsing needs work: the expanded spot is saved and the parked spot chosen.
    if (!collapse) return kResultSuccess;
    const gCPoint at = root->GetPosition();
    expandedX = float(at.x);
    expandedY = float(at.y);
    const int32_t parentW = root->parent ? root->parent->GetWidth() : 0;
    const int32_t parentH = root->parent ? root->parent->GetHeight() : 0;
    // Parked, only kVisibleStrip pixels of the pane show above the window's bottom edge.
    collapsedY = float(parentH - kVisibleStrip);
    const ParkingEdges e = EdgesOf(PanelHost(), parentW);
    const int32_t left = root->frameRect.left;
    const int32_t right = root->frameRect.right;
    const int32_t w = right - left;
    int32_t x = left;
    // A pane lying fully inside a gap keeps its x. Otherwise it is centred in the gap on its side
    // if that gap is strictly wider than the pane, else in the other gap. Example: picker right
    // 100, toolbox 400..500, colour left 1000, width 200, left 450: the right gap is 500 wide, so
    // x = 500 + 250 - 100 = 650.
    if (left > e.pickerRight && right < e.toolboxLeft) x = left;
    else if (left > e.toolboxRight && right < e.colourLeft) x = left;
    else if (left >= e.toolboxLeft)
        x = e.colourLeft - e.toolboxRight > w ? CentreIn(e.toolboxRight, e.colourLeft, w)
                                              : CentreIn(e.pickerRight, e.toolboxLeft, w);
    else
        x = e.toolboxLeft - e.pickerRight > w ? CentreIn(e.pickerRight, e.toolboxLeft, w)
                                              : CentreIn(e.toolboxRight, e.colourLeft, w);
    collapsedX = float(x);
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::OnLayout(gCPoint previousSize, int32_t flush)
{
    // A zero previous size would divide by zero below.
    if (!root->IsShown() || !root->parent || previousSize.x <= 0 || previousSize.y <= 0) return kResultSuccess;
    const int32_t width = root->parent->GetWidth();
    const int32_t height = root->parent->GetHeight();
    const gCRect& f = root->frameRect;
    // The pane keeps its centre at the same share of the window. Example: centre 400 in a width of
    // 800 is 0.5; in a new width of 1200 the centre goes to 600.
    const float fx = float((f.left + f.right) / 2) / float(previousSize.x);
    const float fy = float((f.top + f.bottom) / 2) / float(previousSize.y);
    const int32_t cx = int32_t(std::nearbyint(float(width) * fx));
    const int32_t cy = int32_t(std::nearbyint(float(height) * fy));
    int32_t x = cx - root->GetWidth() / 2;
    int32_t y = cy - root->GetHeight() / 2;
    x = std::min(std::max(x, 0), width - root->GetWidth());
    // The pane's bottom may sit up to kVisibleStrip below the window's bottom edge.
    y = std::min(std::max(y, 0), height - root->GetHeight() + kVisibleStrip);
    const int32_t rc = root->SetPosition(x, y, flush);
    SetSlideTargets({x, y});
    return rc;
}
