/*
 * Implements the tree, geometry and layout part of CWidget. The placement writers store pixel
 * values in CWidgetPlacement and call Layout, which turns the placement and the parent's size into
 * a frame through the Axis helpers. MoveFrame then stores the frame and, on a size change,
 * re-prepares the widget and its effects and lays out every child again. It also repaints old and
 * new areas and notifies the effects. The flag setters, the child list operations and the
 * restacking calls invalidate in one of two ways: through InvalidateSelf for plain containers, or
 * through the parent's InvalidateRect on the extent for other widgets. Coordinate conversions
 * recurse up or down the parent chain one frame offset at a time.
 */
#include "framework/widgets/core/CWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/core/gResult.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace {

// Brings the 64-bit layout sums back into rectangle range; for example x = 2147483000 with w =
// 1000 gives a right edge of INT32_MAX.
int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The nearest integer of a single-precision value, halves to even. Placement values come from
// resource data, so huge values saturate and NaN gives 0.
int32_t Nearest(float v)
{
    const float r = std::nearbyint(v);
    // The negated test is true for NaN as well as for values below INT32_MIN; NaN also fails r <
    // 0.0f, so it lands on 0.
    if (!(r >= -2147483648.0f)) return r < 0.0f ? INT32_MIN : 0;
    // 2147483648.0f is 2^31, the first float that does not fit in int32_t, so the cast below only
    // ever sees values in range.
    if (r >= 2147483648.0f) return INT32_MAX;
    return int32_t(r);
}

// One axis of the layout: size and position against the parent's extent on that axis.
struct Axis {
    // pos and size are raw placement values, either pixels or fractions of the parent's extent
    // when the matching relative flag is set.
    float pos;
    float size;
    int32_t posRelative;
    int32_t fromFarEdge;
    int32_t sizeRelative;
    int32_t sizeInset;
    // pos names the far edge, so AxisPosition subtracts the size to reach the near edge.
    int32_t anchoredAtEnd;
    int32_t centred;
};

// Inset wins over relative. With a parent extent of 300, an inset size of 20 gives 280 and a
// relative size of 0.5 gives 150. An inset larger than the parent gives a negative size, which
// Layout clamps to 0 afterwards.
int64_t AxisSize(const Axis& a, int32_t parentSize)
{
    if (a.sizeInset) return int64_t(parentSize) - Nearest(a.size);
    if (a.sizeRelative) return Nearest(a.size * float(parentSize));
    return Nearest(a.size);
}

// Centring ignores pos entirely. Otherwise the steps are: scale or take pos, mirror it from the
// far edge, then step back by the size. For example, parent 400, pos 10, fromFarEdge and
// anchoredAtEnd with size 100 give 390, then 290, so the right edge sits 10 px inside the parent's
// right edge. Centred with size 101: 299 × 0.5 = 149.5, which rounds to 150.
int64_t AxisPosition(const Axis& a, int32_t parentSize, int64_t size)
{
    if (a.centred) return Nearest(float(int64_t(parentSize) - size) * 0.5f);
    int64_t pos = a.posRelative ? Nearest(a.pos * float(parentSize)) : Nearest(a.pos);
    if (a.fromFarEdge) pos = int64_t(parentSize) - pos;
    if (a.anchoredAtEnd) pos -= size;
    return pos;
}

// The shift that brings [pos, pos + size) back inside [0, parentSize); the near edge wins.
int64_t KeepInsideShift(int64_t pos, int64_t size, int32_t parentSize, int32_t centred)
{
    if (centred) return 0;
    // With pos -5, size 50 and parent 100, the shift is +5. With pos 80, the shift is -30, giving
    // 50. A widget larger than its parent ends at 0 with its far side hanging over.
    if (pos < 0) return -pos;
    if (pos + size > parentSize) return int64_t(parentSize) - (pos + size);
    return 0;
}

// Two empty names never match, so an empty name never finds an unnamed widget.
bool SameName(const gCString& a, const gCString& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.View() == b.View();
}

// Conversions that climb to the top: this widget's step into its parent, then the parent's own
// conversion of the same kind (and the inverse order downwards). Without a parent, nothing.
template <class V>
void Upward(const CWidget* w, V& v, void (CWidget::*step)(V&) const, void (CWidget::*rest)(V&) const)
{
    if (!w->parent) return;
    (w->*step)(v);
    (w->parent->*rest)(v);
}

template <class V>
void Downward(const CWidget* w, V& v, void (CWidget::*step)(V&) const, void (CWidget::*rest)(V&) const)
{
    if (!w->parent) return;
    (w->parent->*rest)(v);
    (w->*step)(v);
}

// Only a CBackdrop keeps such records; for any other target the dynamic_cast gives null and
// nothing happens.
void ForgetIn(gCCmdTarget* target, const CWidget* w)
{
    if (CBackdrop* root = dynamic_cast<CBackdrop*>(target)) root->ForgetWidget(w);
}

} // namespace

CWidget::CWidget() { SetTypeCode(kWidgetTypeCode); }

CWidget::~CWidget()
{
    // No record anywhere may outlive the widget: the UI target's and the own root's focus, rollover,
    // cursor and capture records, and the gesture target.
    ForgetIn(gGetBackdropTarget(), this);
    // Inside the destructor, virtual calls resolve to CWidget's own versions, so this is
    // CWidget::GetRoot walking the parent chain. The test that follows keeps the backdrop from
    // being told twice.
    CWidget* root = GetRoot();
    if (root != this && root != gGetBackdropTarget()) ForgetIn(root, this);
    if (gestureTarget == this) gestureTarget = nullptr;

    (void)NotifyEffectsOfChange(this, &frameRect);
    // DeleteChildren removes each child from the list before deleting it, so each child's
    // destructor runs the same forgetting steps against a tree that no longer lists it.
    DeleteChildren();
    DeleteAllEffects();
    DeleteUserObjects();
    opaqueRegion.Empty();
    clearRegion.Empty();
    children.Release();
}

// ---- Flags ----

void CWidget::SetShown(int32_t value, int32_t flush)
{
    // Any non-zero value becomes 1, so the comparison with shown cannot see two different "on"
    // values as a change.
    const int32_t wanted = value ? 1 : 0;
    if (wanted != shown) {
        // Both branches notify the effects and invalidate while shown is 1: when hiding, before it
        // is cleared; when showing, after it is set.
        if (shown) {
            (void)NotifyEffectsOfChange(this, &frameRect);
            InvalidateArea();
            shown = 0;
        } else {
            shown = 1;
            (void)NotifyEffectsOfChange(this, &frameRect);
            InvalidateArea();
        }
    }
    // Flush runs even when the state did not change.
    if (flush) Flush();
}

void CWidget::SetOpacity(int32_t value, int32_t flush)
{
    if (value != opacity) {
        opacity = value;
        // A hidden widget only stores the new value; nothing is repainted.
        if (shown) {
            (void)NotifyEffectsOfChange(this, &frameRect);
            InvalidateArea();
        }
    }
    if (flush) Flush();
}

void CWidget::InvalidateArea()
{
    // Plain containers repaint through InvalidateSelf. Other widgets repaint their whole extent,
    // which can reach beyond the frame. It is moved into local coordinates: with a frame at
    // (10,20), an extent starting at (5,15) starts at (-5,-5) locally.
    if (IsPlain()) {
        InvalidateSelf(0);
        return;
    }
    const gCRect local = extentRect - frameRect.TopLeft();
    InvalidateRect(&local, 0);
}

void CWidget::SetPropagateOpacity(int32_t value, int32_t flush)
{
    // Stored without comparison; Redraw runs even when the value is unchanged.
    propagateOpacity = value;
    Redraw(flush);
}

// These setters store the value and return this for chaining; they neither invalidate nor flush.
CWidget* CWidget::SetActive(int32_t value) { active = value; return this; }
CWidget* CWidget::SetKeepInParent(int32_t value) { keepInParent = value; return this; }
CWidget* CWidget::SetOpaqueThreshold(int32_t value) { opaqueThreshold = value; return this; }
CWidget* CWidget::SetOpaque(int32_t value) { opaque = value; return this; }
CWidget* CWidget::SetDirectBlit(int32_t value) { directBlit = value; return this; }
CWidget* CWidget::SetTakesFocus(int32_t value) { takesFocus = value; return this; }

// ---- User values and objects ----

int32_t CWidget::SetUserValue(uint32_t index, int64_t value)
{
    // Only slots 0 to 7 exist. The index is unsigned, so a -1 from signed code arrives as a huge
    // value and is rejected.
    if (index > 7) return 0;
    userValues[index] = value;
    return 1;
}

int64_t CWidget::GetUserValue(uint32_t index) const { return index > 7 ? 0 : userValues[index]; }

int32_t CWidget::SetUserObject(uint32_t index, gCCmdTarget* object)
{
    if (index > 7) return 0;
    // The previous object in the slot is not deleted here; only DeleteUserObjects deletes.
    userObjects[index] = object;
    return 1;
}

gCCmdTarget* CWidget::GetUserObject(uint32_t index) const { return index > 7 ? nullptr : userObjects[index]; }

void CWidget::DeleteUserObjects()
{
    for (gCCmdTarget*& object : userObjects) {
        delete object;
        // The slot is cleared, so a second DeleteUserObjects call deletes nothing twice.
        object = nullptr;
    }
}

// ---- Placement writers ----

int32_t CWidget::SetSize(int32_t w, int32_t h, int32_t flush) { return ResizeInPixels(&w, &h, flush); }
int32_t CWidget::SetWidth(int32_t w, int32_t flush) { return ResizeInPixels(&w, nullptr, flush); }
int32_t CWidget::SetHeight(int32_t h, int32_t flush) { return ResizeInPixels(nullptr, &h, flush); }
int32_t CWidget::SetSizePoint(gCPoint size, int32_t flush) { return SetSize(size.x, size.y, flush); }

int32_t CWidget::ResizeInPixels(const int32_t* w, const int32_t* h, int32_t flush)
{
    if (w) {
        placement.xsiz = float(*w);
        // Clearing both flags makes xsiz a plain pixel width; otherwise Layout would still scale
        // or inset it.
        placement.xSizeRelative = placement.xSizeInset = 0;
    }
    if (h) {
        placement.ysiz = float(*h);
        placement.ySizeRelative = placement.ySizeInset = 0;
    }
    // A Layout error returns before Invalidate and Flush.
    if (int32_t rc = Layout(0)) return rc;
    Invalidate(0);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CWidget::SetPosition(int32_t x, int32_t y, int32_t flush)
{
    // Floats hold integers exactly only up to 2^24; 16777217 is stored as 16777216.
    const float fx = float(x);
    const float fy = float(y);
    return PlaceInPixels(&fx, &fy, flush);
}

int32_t CWidget::SetX(int32_t x, int32_t flush)
{
    const float fx = float(x);
    return PlaceInPixels(&fx, nullptr, flush);
}

int32_t CWidget::SetY(int32_t y, int32_t flush)
{
    const float fy = float(y);
    return PlaceInPixels(nullptr, &fy, flush);
}

int32_t CWidget::SetPositionPoint(gCPoint position, int32_t flush) { return SetPosition(position.x, position.y, flush); }

int32_t CWidget::MoveBy(int32_t dx, int32_t dy, int32_t flush)
{
    // The sum is made in 64 bits, so it cannot overflow int32_t before the float conversion.
    // Starting from the current frame turns a relative position into absolute pixels.
    const float x = float(int64_t(frameRect.left) + dx);
    const float y = float(int64_t(frameRect.top) + dy);
    return PlaceInPixels(&x, &y, flush);
}

// Right and bottom anchoring (xpsd, ypsd, xgrd, ygrd) stay: a position keeps its reference edge.
int32_t CWidget::PlaceInPixels(const float* x, const float* y, int32_t flush)
{
    if (x) {
        placement.xpos = *x;
        // Clearing centring and the relative flag makes xpos a pixel value.
        placement.xcnt = placement.xpsr = 0;
    }
    if (y) {
        placement.ypos = *y;
        placement.ycnt = placement.ypsr = 0;
    }
    return Layout(flush);
}

int32_t CWidget::MoveByPoint(gCPoint delta, int32_t flush) { return MoveBy(delta.x, delta.y, flush); }

// ---- Layout ----

int32_t CWidget::Layout(int32_t flush)
{
    const CWidgetPlacement& p = placement;
    int32_t pw = 0;
    int32_t ph = 0;
    // A parentless widget whose placement uses no parent-relative flag keeps pw and ph at 0 and is
    // laid out from its pixel values alone.
    if (parent) {
        pw = parent->frameRect.right - parent->frameRect.left;
        ph = parent->frameRect.bottom - parent->frameRect.top;
    } else if (p.xpsr || p.ypsr || p.xpsd || p.ypsd || p.xSizeRelative || p.ySizeRelative || p.xSizeInset ||
               p.ySizeInset || p.xgrd || p.ygrd || p.xcnt || p.ycnt) {
        // Nothing to measure against: the frame stays as it is.
        return kResultSuccess;
    }

    // The initialiser follows Axis's field order: pos, size, posRelative, fromFarEdge,
    // sizeRelative, sizeInset, anchoredAtEnd, centred.
    const Axis ax{p.xpos, p.xsiz, p.xpsr, p.xpsd, p.xSizeRelative, p.xSizeInset, p.xgrd, p.xcnt};
    const Axis ay{p.ypos, p.ysiz, p.ypsr, p.ypsd, p.ySizeRelative, p.ySizeInset, p.ygrd, p.ycnt};
    int64_t w = AxisSize(ax, pw);
    int64_t h = AxisSize(ay, ph);
    // Positions are computed from the sizes before they are clamped to zero below.
    int64_t x = AxisPosition(ax, pw, w);
    int64_t y = AxisPosition(ay, ph, h);
    w = std::max<int64_t>(w, 0);
    h = std::max<int64_t>(h, 0);
    // keepInParent has an effect only when there is a parent to keep inside.
    if (parent && keepInParent) {
        x += KeepInsideShift(x, w, pw, p.xcnt);
        y += KeepInsideShift(y, h, ph, p.ycnt);
    }
    const gCRect frame{Saturate(x), Saturate(y), Saturate(x + w), Saturate(y + h)};

    // An unchanged frame skips MoveFrame, so Prepare, repainting and OnLayoutChanged do not run.
    if (!(frame == frameRect)) {
        if (int32_t rc = MoveFrame(frame)) return rc;
    }
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CWidget::MoveFrame(const gCRect& frame)
{
    const gCRect oldFrame = frameRect;
    const gCRect oldExtent = extentRect;
    // Both the class test and the old rectangles are taken before frameRect changes, and the old
    // frame is invalidated while it is still current.
    const bool plain = IsPlain();
    if (plain && shown) InvalidateSelf(0);

    frameRect = frame;
    const bool sameSize = frame.GetSize() == oldFrame.GetSize();
    // A pure move shifts the extent by the same offset. A resize resets the extent to the frame,
    // then prepares the widget and its effects and lays out every child against the new size. Any
    // error returns with frameRect already changed and the later children not laid out.
    if (sameSize) {
        extentRect = oldExtent + (frame.TopLeft() - oldFrame.TopLeft());
    } else {
        extentRect = frame;
        if (int32_t rc = Prepare()) return rc;
        if (int32_t rc = PrepareAllEffects()) return rc;
        for (int32_t i = 0; i < children.Count(); ++i)
            if (int32_t rc = children[i]->Layout(0)) return rc;
    }

    // A hidden widget is neither repainted nor notified, but OnLayoutChanged still runs.
    if (shown) {
        if (plain) InvalidateSelf(0);
        // MoveRect carries the painted frame pixels to the new place. The region below holds both
        // extents minus both frames, and each of its rectangles is repainted in parent
        // coordinates.
        if (directBlit && sameSize) {
            if (int32_t rc = MoveRect(&oldFrame, &frameRect)) return rc;
            // What a frame shift cannot carry: the effects' parts outside both frames.
            CRegion rest(oldExtent);
            if (int32_t rc = rest.AddRect(extentRect)) return rc;
            if (int32_t rc = rest.SubtractRect(oldFrame)) return rc;
            if (int32_t rc = rest.SubtractRect(frameRect)) return rc;
            for (int32_t i = 0; i < rest.Count(); ++i) {
                const gCRect r = rest.GetRect(i);
                UpdateRect(&r, 0);
            }
        } else if (!plain) {
            // Without a direct blit, a non-plain widget repaints its old and new extents
            // separately; empty rectangles are skipped.
            if (!gRectIsEmpty(oldExtent)) UpdateRect(&oldExtent, 0);
            if (!gRectIsEmpty(extentRect)) UpdateRect(&extentRect, 0);
        }
        if (!gRectIsEmpty(oldFrame)) (void)NotifyEffectsOfChange(this, &oldFrame);
        if (!gRectIsEmpty(frameRect)) (void)NotifyEffectsOfChange(this, &frameRect);
    }
    return OnLayoutChanged();
}

// ---- The tree ----

int32_t CWidget::InsertChild(CWidget* child, int32_t flush)
{
    // Index 0 is the front of the stacking order. The parent is set before Layout so the child
    // measures against this widget. On a Layout error the child stays listed with its parent set.
    if (int32_t rc = children.InsertAt(0, child)) return rc;
    child->SetParent(this);
    if (int32_t rc = child->Layout(0)) return rc;
    if (child->shown) {
        // A plain child repaints itself; any other child's extent, which is in this widget's local
        // coordinates, is invalidated here.
        if (child->IsPlain()) {
            child->InvalidateSelf(0);
        } else {
            const gCRect extent = child->extentRect;
            InvalidateRect(&extent, 0);
        }
    }
    if (flush) Flush();
    return kResultSuccess;
}

void CWidget::BringChildToFront(int32_t index, int32_t flush)
{
    if (index < 0 || index >= children.Count()) return;
    // Moves one entry to index 0 and keeps the rest in order: index 2 of [A,B,C,D] gives
    // [C,A,B,D].
    std::rotate(children.begin(), children.begin() + index, children.begin() + index + 1);
    InvalidateRestacked(children[0], flush);
}

void CWidget::SendChildToBack(int32_t index, int32_t flush)
{
    if (index < 0 || index >= children.Count()) return;
    // Moves one entry to the end: index 1 of [A,B,C,D] gives [A,C,D,B].
    std::rotate(children.begin() + index, children.begin() + index + 1, children.end());
    InvalidateRestacked(children[children.Count() - 1], flush);
}

// After a change of stacking order the choice of invalidation follows the parent's class.
void CWidget::InvalidateRestacked(CWidget* child, int32_t flush)
{
    if (child->shown) {
        if (IsPlain()) {
            child->InvalidateSelf(0);
        } else {
            const gCRect extent = child->extentRect;
            InvalidateRect(&extent, 0);
        }
    }
    if (flush) Flush();
}

void CWidget::BringToFront(int32_t flush)
{
    // A widget missing from its parent's list gives index -1, which BringChildToFront ignores.
    if (parent) parent->BringChildToFront(parent->IndexOfChild(this), flush);
}

void CWidget::SendToBack(int32_t flush)
{
    if (parent) parent->SendChildToBack(parent->IndexOfChild(this), flush);
}

int32_t CWidget::DeleteChildAt(int32_t index, int32_t flush) { return RemoveChildAt(index, flush, true); }

int32_t CWidget::DetachChildAt(int32_t index, int32_t flush) { return RemoveChildAt(index, flush, false); }

int32_t CWidget::RemoveChildAt(int32_t index, int32_t flush, bool destroy)
{
    if (index < 0 || index >= children.Count()) return kResultBadParameter;
    CWidget* child = children[index];
    // Extent and shown are copied first because the child may be deleted on the next line.
    const gCRect extent = child->extentRect;
    const int32_t wasShown = child->shown;
    if (destroy) delete child; // its destructor runs while it is still in the list
    children.RemoveAt(index);
    // The focus chain must not run through a widget that is no longer a child.
    if (focusChild == child) focusChild = nullptr;
    // The repaint uses the extent saved before removal, in this widget's coordinates.
    if (wasShown) InvalidateRect(&extent, flush);
    else if (flush) Flush();
    return kResultSuccess;
}

int32_t CWidget::DeleteChild(CWidget* child, int32_t flush)
{
    const int32_t index = IndexOfChild(child);
    // A widget that is not a child is no error: the result is success, with only the optional
    // flush.
    if (index >= 0) return DeleteChildAt(index, flush);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CWidget::DetachChild(CWidget* child, int32_t flush)
{
    const int32_t index = IndexOfChild(child);
    if (index >= 0) return DetachChildAt(index, flush);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CWidget::DeleteChildByName(const gCString& name, int32_t flush)
{
    // Only direct children are searched, and only the first match is deleted.
    for (int32_t i = 0; i < children.Count(); ++i)
        if (SameName(children[i]->GetName(), name)) return DeleteChildAt(i, flush);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CWidget::DeleteChildById(int32_t id, int32_t flush)
{
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children[i]->GetID() == id) return DeleteChildAt(i, flush);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CWidget::DeleteAllChildren(int32_t flush)
{
    int32_t rc = kResultSuccess;
    // Working from the end leaves the indexes still to visit unchanged; the loop stops at the
    // first error and returns it.
    for (int32_t i = children.Count() - 1; i >= 0 && rc == kResultSuccess; --i) rc = DeleteChildAt(i, 0);
    if (flush) Flush();
    return rc;
}

void CWidget::DeleteChildren()
{
    // Each entry leaves the list before its widget dies, so the list never holds a dead pointer.
    while (children.Count() > 0) {
        const int32_t last = children.Count() - 1;
        CWidget* child = children[last];
        children.RemoveAt(last);
        delete child;
    }
    children.Release();
    // The focus chain must not keep pointing at a deleted child.
    focusChild = nullptr;
}

int32_t CWidget::IndexOfChild(const CWidget* child) const
{
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children[i] == child) return i;
    return -1;
}

int32_t CWidget::CountWidgets() const
{
    // The count includes this widget: a leaf gives 1, and one child with two children of its own
    // gives 4.
    int32_t count = 1;
    for (const CWidget* child : children) count += child->CountWidgets();
    return count;
}

CWidget* CWidget::SetParent(CWidget* newParent)
{
    // Only the pointer changes; neither widget's child list is touched.
    parent = newParent;
    return this;
}

CWidget* CWidget::GetRoot()
{
    CWidget* w = this;
    while (w->parent) w = w->parent;
    return w;
}

// ---- Searches and ancestry ----

CWidget* CWidget::FindById(int32_t id)
{
    // Depth-first in pre-order: this widget first, then each child's subtree from the front of the
    // list.
    if (GetID() == id) return this;
    for (CWidget* child : children)
        if (CWidget* found = child->FindById(id)) return found;
    return nullptr;
}

CWidget* CWidget::FindByName(const gCString& name)
{
    if (SameName(GetName(), name)) return this;
    for (CWidget* child : children)
        if (CWidget* found = child->FindByName(name)) return found;
    return nullptr;
}

CWidget* CWidget::FindAncestorById(int32_t id) const
{
    // The search starts at the parent, so a widget is never its own ancestor and
    // IsDescendantOf(this) gives 0.
    for (CWidget* w = parent; w; w = w->parent)
        if (w->GetID() == id) return w;
    return nullptr;
}

CWidget* CWidget::FindAncestorByName(const gCString& name) const
{
    for (CWidget* w = parent; w; w = w->parent)
        if (SameName(w->GetName(), name)) return w;
    return nullptr;
}

int32_t CWidget::IsDescendantOf(const CWidget* widget) const
{
    for (const CWidget* w = parent; w; w = w->parent)
        if (w == widget) return 1;
    return 0;
}

int32_t CWidget::HasAncestorId(int32_t id) const { return FindAncestorById(id) ? 1 : 0; }

int32_t CWidget::HasAncestorNamed(const gCString& name) const { return FindAncestorByName(name) ? 1 : 0; }

// ---- Coordinates ----

void CWidget::LocalToParentRect(gCRect& r) const { r = r + frameRect.TopLeft(); }
// With a frame at (10,20), the local point (3,4) becomes (13,24) in the parent.
void CWidget::LocalToParentPoint(gCPoint& p) const { p = p + frameRect.TopLeft(); }
void CWidget::ParentToLocalRect(gCRect& r) const { r = r - frameRect.TopLeft(); }
void CWidget::ParentToLocalPoint(gCPoint& p) const { p = p - frameRect.TopLeft(); }

// The root's own frame position is never applied: root coordinates are the root's local ones. The
// screen conversions recurse the same way; the root overrides them to go through its window.
void CWidget::LocalToRootRect(gCRect& r) const { Upward(this, r, &CWidget::LocalToParentRect, &CWidget::LocalToRootRect); }
void CWidget::LocalToRootPoint(gCPoint& p) const { Upward(this, p, &CWidget::LocalToParentPoint, &CWidget::LocalToRootPoint); }
// For a root → A at (10,10) → B at (5,0), the root point (20,20) becomes (10,10) in A and then
// (5,10) in B.
void CWidget::RootToLocalRect(gCRect& r) const { Downward(this, r, &CWidget::ParentToLocalRect, &CWidget::RootToLocalRect); }
void CWidget::RootToLocalPoint(gCPoint& p) const { Downward(this, p, &CWidget::ParentToLocalPoint, &CWidget::RootToLocalPoint); }
void CWidget::LocalToScreenRect(gCRect& r) const { Upward(this, r, &CWidget::LocalToParentRect, &CWidget::LocalToScreenRect); }
void CWidget::LocalToScreenPoint(gCPoint& p) const { Upward(this, p, &CWidget::LocalToParentPoint, &CWidget::LocalToScreenPoint); }
void CWidget::ScreenToLocalRect(gCRect& r) const { Downward(this, r, &CWidget::ParentToLocalRect, &CWidget::ScreenToLocalRect); }
void CWidget::ScreenToLocalPoint(gCPoint& p) const { Downward(this, p, &CWidget::ParentToLocalPoint, &CWidget::ScreenToLocalPoint); }
