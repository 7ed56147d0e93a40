// CWidget: invalidation, compositing and the widget's side of its twelve effect places.
#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/gCompositing.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace {

gCRect LocalArea(const CWidget& w) { return {0, 0, w.GetWidth(), w.GetHeight()}; }

int64_t Area(const gCRect& r) { return gRectIsEmpty(r) ? 0 : int64_t(r.right - r.left) * (r.bottom - r.top); }

// alpha x (opacity + 1) / 256, rounded down. Opacities come from resource data, so the product is
// taken wide and kept within 0..255.
int32_t CombineAlpha(int32_t alpha, int32_t opacity)
{
    const int64_t a = (int64_t(alpha) * (int64_t(opacity) + 1)) >> 8;
    return a < 0 ? 0 : a > 255 ? 255 : int32_t(a);
}

// Effects place the + 1 on the alpha: (alpha + 1) x opacity / 256.
int32_t EffectAlpha(int32_t alpha, int32_t opacity)
{
    const int64_t a = ((int64_t(alpha) + 1) * opacity) >> 8;
    return a < 0 ? 0 : a > 255 ? 255 : int32_t(a);
}

// Moves an image's origin by a widget's frame corner for as long as the widget paints, and puts
// it back on every return.
class OriginShift {
public:
    OriginShift(CImageBase* image, const gCPoint& by) : image_(image)
    {
        if (!image_) return;
        saved_ = image_->origin;
        image_->origin = saved_ + by;
    }
    ~OriginShift()
    {
        if (image_) image_->origin = saved_;
    }
    OriginShift(const OriginShift&) = delete;
    OriginShift& operator=(const OriginShift&) = delete;

private:
    CImageBase* image_ = nullptr;
    gCPoint saved_{};
};

// Sets a flag for the life of the guard and clears it on every return.
class FlagGuard {
public:
    explicit FlagGuard(int32_t& flag) : flag_(flag) { flag_ = 1; }
    ~FlagGuard() { flag_ = 0; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    int32_t& flag_;
};

bool HasAnyEffect(const CWidget& w)
{
    for (int32_t i = 0; i < kEffectPlaces; ++i)
        if (w.effectsUnder[i] || w.effectsOver[i] || w.effectsOverlay[i]) return true;
    return false;
}

// The painting pass and the preparation pass walk the tree alike; they differ only in the calls
// made at each step.
enum class ePass { kPaint, kPrepare };

int32_t RunTreePass(CWidget& w, ePass pass, const gCRect* rect, CImageBase* image, int32_t alpha)
{
    if (!w.shown) return 0;
    const gCRect extent = *rect & w.extentRect;
    if (gRectIsEmpty(extent)) return 0;
    const gCPoint corner = w.frameRect.TopLeft();
    const gCRect e = extent - corner;
    const gCRect frame = *rect & w.frameRect;
    const bool hasFrame = !gRectIsEmpty(frame);
    const gCRect f = frame - corner;
    OriginShift shift(image, corner);
    const int32_t a = CombineAlpha(alpha, w.opacity);
    const bool paint = pass == ePass::kPaint;

    int32_t rc = paint ? w.RenderEffectsUnder(&e, image, a) : w.PreRenderEffectGroup(w.effectsUnder, &e, image, a);
    if (rc) return rc;
    if (hasFrame) {
        rc = paint ? w.DispatchDraw(&f, image, a) : w.PreDraw(&f, image, a);
        if (rc) return rc;
    }
    rc = paint ? w.RenderEffectsOver(&e, image, a) : w.PreRenderEffectGroup(w.effectsOver, &e, image, a);
    if (rc) return rc;
    if (hasFrame) {
        // Children are clipped to the frame, effects to the extent.
        const int32_t childAlpha = w.propagateOpacity ? a : 255;
        for (int32_t i = w.GetChildCount() - 1; i >= 0; --i) {
            CWidget* child = w.GetChild(i);
            rc = paint ? child->RenderTree(&f, image, childAlpha) : child->RenderPrePass(&f, image, childAlpha);
            if (rc) return rc;
        }
    }
    return paint ? w.RenderEffectsOverlay(&e, image, a) : w.PreRenderEffectGroup(w.effectsOverlay, &e, image, a);
}

// The part of w's local area that can reach the window: its frame clipped by the frame of every
// ancestor, in w's local coordinates; empty when w or an ancestor is hidden.
gCRect VisibleArea(const CWidget& w)
{
    gCRect area = LocalArea(w);
    gCPoint offset{}; // w's origin in the local coordinates of c's parent
    for (const CWidget* c = &w; c; c = c->parent) {
        if (!c->shown) return {};
        if (!c->parent) break;
        offset = offset + c->frameRect.TopLeft();
        area = area & (LocalArea(*c->parent) - offset);
        if (gRectIsEmpty(area)) return {};
    }
    return area;
}

CWidgetEffectBase** EffectPlace(CWidgetEffectBase** group, int32_t index)
{
    return index >= 0 && index < kEffectPlaces ? &group[index] : nullptr;
}

} // namespace

// ---- Painting ----

int32_t CWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }

int32_t CWidget::PreDraw(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }

int32_t CWidget::BuildMask(CImageBase* mask) { return 0; }

int32_t CWidget::DispatchDraw(const gCRect* local, CImageBase* image, int32_t alpha)
{
    const CWidgetHandler& handler = handlers[kDrawHandler];
    if (handler.function)
        return reinterpret_cast<CWidgetDrawProc>(handler.function)(handler.user, this, local, image, alpha);
    return Draw(local, image, alpha);
}

int32_t CWidget::RenderTree(const gCRect* inParent, CImageBase* image, int32_t alpha)
{
    return RunTreePass(*this, ePass::kPaint, inParent, image, alpha);
}

int32_t CWidget::RenderPrePass(const gCRect* rect, CImageBase* image, int32_t alpha)
{
    return RunTreePass(*this, ePass::kPrepare, rect, image, alpha);
}

int32_t CWidget::RenderChildrenFrom(const gCRect* local, CImageBase* image, int32_t alpha, int32_t lastIndex)
{
    if (lastIndex >= GetChildCount()) lastIndex = GetChildCount() - 1;
    for (int32_t i = lastIndex; i >= 0; --i)
        if (int32_t rc = GetChild(i)->RenderTree(local, image, alpha)) return rc;
    return RenderEffectsOverlay(local, image, alpha);
}

// Paints, for the area, only what this widget or a descendant covers opaquely, and what lies in
// front of that, and reports the covered rectangle (local coordinates). Exactness rules that keep
// the result equal to a back-to-front pass:
// - a widget drawn with a combined alpha below 255 hides nothing behind it, so neither it nor its
//   subtree covers anything;
// - painting and covering stay inside the frame (effect margins and children outside the frame are
//   left to the back-to-front pass);
// - a widget with opaque parts covers one of them (the largest within the area) and leaves the rest
//   of the area to the caller, which splits it off and composites it again from the top.
int32_t CWidget::RenderComposite(const gCRect* inParent, CImageBase* image, int32_t alpha, gCRect* covered)
{
    if (!shown || compositing) return 0;
    const gCRect extent = *inParent & extentRect;
    if (gRectIsEmpty(extent)) return 0;
    if (CombineAlpha(alpha, opacity) < 255) return 0;
    const gCPoint corner = frameRect.TopLeft();
    const gCRect e = (extent - corner) & LocalArea(*this);
    if (gRectIsEmpty(e)) return 0;
    OriginShift shift(image, corner);
    constexpr int32_t a = 255; // the combined alpha, for this widget and its children alike

    // The front child that covers something wins; what lies in front of it is painted over it.
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        CWidget* child = GetChild(i);
        const gCRect x = e & child->frameRect;
        if (gRectIsEmpty(x)) continue;
        if (int32_t rc = child->RenderComposite(&x, image, 255, covered)) return rc;
        if (!gRectIsEmpty(*covered)) {
            *covered = *covered + child->frameRect.TopLeft();
            return RenderChildrenFrom(covered, image, a, i - 1);
        }
    }

    gCRect x{};
    if (opaque) {
        x = e;
    } else {
        for (int32_t i = 0; i < opaqueRegion.Count(); ++i) {
            const gCRect q = opaqueRegion.rects[i] & e;
            if (Area(q) > Area(x)) x = q;
        }
        if (gRectIsEmpty(x)) return 0;
    }
    // Opaque parts paint with the opaque flag up, so that classes that fill by alpha fill solid.
    const int32_t wasOpaque = opaque;
    FlagGuard busy(compositing);
    opaque = 1;
    int32_t rc = DispatchDraw(&x, image, 255);
    if (!rc) rc = RenderEffectsOver(&x, image, a);
    if (!rc) rc = RenderChildrenFrom(&x, image, a, GetChildCount() - 1);
    opaque = wasOpaque;
    if (rc) return rc;
    *covered = x;
    return 0;
}

int32_t CWidget::RenderWidgetInto(const gCRect* rect, CWidget* top, CImageBase* image)
{
    gCRect covered{};
    if (int32_t rc = top->RenderComposite(rect, image, 255, &covered)) return rc;
    if (gRectIsEmpty(covered)) return top->RenderTree(rect, image, 255);
    covered = covered + top->frameRect.TopLeft();
    gCRect parts[4];
    const int32_t n = gSubtractRect(*rect, covered, parts);
    for (int32_t i = 0; i < n; ++i)
        if (int32_t rc = RenderWidgetInto(&parts[i], top, image)) return rc;
    return 0;
}

// ---- Invalidation ----

void CWidget::InvalidateRect(const gCRect* local, int32_t flush)
{
    if (!parent) return;
    if (shown && parent->shown) {
        const gCRect r = (*local + frameRect.TopLeft()) & extentRect & LocalArea(*parent);
        if (!gRectIsEmpty(r)) {
            parent->InvalidateRect(&r, flush);
            return;
        }
    }
    if (flush) Flush();
}

void CWidget::UpdateRect(const gCRect* inParent, int32_t flush)
{
    if (!parent) {
        const gCRect r = *inParent - frameRect.TopLeft();
        InvalidateRect(&r, flush);
        return;
    }
    const gCRect r = *inParent & LocalArea(*parent);
    if (!gRectIsEmpty(r))
        parent->InvalidateRect(&r, flush);
    else if (flush)
        parent->Flush();
}

// A plain container is handed the rectangle in its own coordinates, wherever it sits in its parent.
void CWidget::InvalidateChildRect(const gCRect* local, int32_t flush)
{
    if (!parent) return;
    const gCRect r = (*local + frameRect.TopLeft()) & frameRect;
    if (gRectIsEmpty(r)) {
        if (flush) parent->Flush();
        return;
    }
    if (IsPlain()) {
        const gCRect own = r - frameRect.TopLeft();
        InvalidateContainerRect(&own, flush);
    } else {
        parent->InvalidateRect(&r, flush);
    }
}

void CWidget::Invalidate(int32_t flush)
{
    if (IsPlain()) {
        InvalidateSelf(flush);
        return;
    }
    const gCRect r = extentRect - frameRect.TopLeft();
    InvalidateRect(&r, flush);
}

void CWidget::Redraw(int32_t flush)
{
    if (IsPlain()) {
        InvalidateSelf(flush);
        return;
    }
    const gCRect r = LocalArea(*this);
    InvalidateRect(&r, flush);
}

void CWidget::InvalidateSelf(int32_t flush)
{
    const gCRect r = extentRect - frameRect.TopLeft();
    if (opaque)
        InvalidateRect(&r, flush);
    else
        InvalidateContainerRect(&r, flush);
}

// A container paints nothing itself: only its opaque parts and its children's areas need painting.
void CWidget::InvalidateContainerRect(const gCRect* local, int32_t flush)
{
    if (opaque || HasAnyEffect(*this)) {
        InvalidateRect(local, 0);
        if (flush) Flush();
        return;
    }
    if (!opaqueRegion.IsEmpty()) {
        opaque = 1;
        for (int32_t i = 0; i < opaqueRegion.Count(); ++i) {
            const gCRect q = opaqueRegion.rects[i];
            if (gRectsMeet(q, *local)) InvalidateRect(&q, 0);
        }
        opaque = 0;
    }
    const int32_t parts = clearRegion.IsEmpty() ? 1 : clearRegion.Count();
    for (int32_t p = 0; p < parts; ++p) {
        const gCRect x = clearRegion.IsEmpty() ? *local : (clearRegion.rects[p] & *local);
        if (gRectIsEmpty(x)) continue;
        for (int32_t i = 0; i < GetChildCount(); ++i) {
            CWidget* child = GetChild(i);
            const gCRect part = x & child->extentRect;
            if (gRectIsEmpty(part)) continue;
            if (child->IsPlain()) {
                const gCRect inChild = part - child->frameRect.TopLeft();
                child->InvalidateContainerRect(&inChild, 0);
            } else {
                InvalidateRect(&part, 0);
            }
        }
    }
    if (flush) Flush();
}

void CWidget::Flush()
{
    if (parent) parent->Flush();
}

// ---- Opaque regions ----

int32_t CWidget::AddOpaqueRect(const gCRect* local)
{
    if (opaqueRegion.IsEmpty()) {
        if (int32_t rc = clearRegion.AddRect(extentRect - frameRect.TopLeft())) return rc;
    }
    if (int32_t rc = opaqueRegion.AddRect(*local)) return rc;
    return clearRegion.SubtractRect(*local);
}

int32_t CWidget::RemoveOpaqueRect(const gCRect* local)
{
    if (int32_t rc = opaqueRegion.SubtractRect(*local)) return rc;
    return clearRegion.AddRect(*local);
}

void CWidget::ClearOpaqueRects()
{
    opaqueRegion.Empty();
    clearRegion.Empty();
}

// ---- Moving painted pixels ----

int32_t CWidget::MoveRect(const gCRect* oldRect, const gCRect* newRect)
{
    if (!parent) return 0;
    CRegion region;
    if (int32_t rc = region.AddRect(*oldRect)) return rc;
    const gCPoint delta = newRect->TopLeft() - oldRect->TopLeft();
    return MoveRegion(&region, &delta);
}

// Shifts the pixels whose source and destination both show on screen and repaints the rest of the
// old and new areas. Only the parent's visible area (clipped by every ancestor, empty under a
// hidden ancestor) is shifted: pixels outside it belong to other widgets.
int32_t CWidget::MoveRegion(CRegion* region, const gCPoint* delta)
{
    if (!parent) return 0;
    const gCRect visible = VisibleArea(*parent);
    CRegion s(*region);
    int32_t rc = 0;
    if (s.Count() != region->Count()) rc = kResultNoMemory;
    if (!rc && !gRectIsEmpty(visible) && s.IntersectRect(visible)) {
        s.Offset(*delta);
        if (!s.IntersectRect(visible)) s.Empty();
    } else {
        s.Empty();
    }
    CRegion front;
    const gCPoint none{};
    if (!rc) rc = CollectFrontRects(&front, &none);
    if (!rc) rc = s.Subtract(front);
    s.Offset(delta->Negate());
    if (!rc) rc = s.Subtract(front);
    if (!rc) rc = ScrollRects(&s, delta);
    if (rc) s.Empty(); // nothing was shifted: everything below is repainted

    CRegion u(*region);
    u.Offset(*delta);
    const int32_t addRc = u.AddRegion(*region);
    s.Offset(*delta);
    const int32_t subRc = u.Subtract(s);
    if (addRc || subRc) {
        // Without the exact rest, repaint both areas whole.
        for (int32_t i = 0; i < region->Count(); ++i) {
            const gCRect r = region->rects[i];
            const gCRect moved = r + *delta;
            UpdateRect(&r, 0);
            UpdateRect(&moved, 0);
        }
        if (!rc) rc = addRc ? addRc : subRc;
        return rc;
    }
    for (int32_t i = 0; i < u.Count(); ++i) {
        const gCRect r = u.rects[i];
        UpdateRect(&r, 0);
    }
    return rc;
}

// Queues the shifts in an order in which no copy overwrites a source still to be copied. A shift
// the root cannot queue has its destination repainted instead.
int32_t CWidget::ScrollRects(CRegion* region, const gCPoint* delta)
{
    gCArray<gCRect> list;
    if (region->GetRects(list)) return kResultNoMemory;
    CBackdrop* root = dynamic_cast<CBackdrop*>(GetRoot());
    if (!root) return 0;
    while (list.Count() > 0) {
        int32_t pick = -1;
        for (int32_t i = 0; i < list.Count() && pick < 0; ++i) {
            const gCRect moved = list[i] + *delta;
            bool meets = false;
            for (int32_t j = 0; j < list.Count() && !meets; ++j) meets = j != i && gRectsMeet(moved, list[j]);
            if (!meets) pick = i;
        }
        if (pick < 0) {
            // Only overlapping input can get here; repaint instead of copying over a source.
            for (int32_t i = 0; i < list.Count(); ++i) {
                const gCRect moved = list[i] + *delta;
                UpdateRect(&moved, 0);
            }
            return 0;
        }
        const gCRect inParent = list[pick];
        list.RemoveAt(pick);
        gCRect inRoot = inParent;
        if (parent) parent->LocalToRootRect(inRoot);
        if (root->QueueScroll(inRoot, *delta) != 0) {
            const gCRect moved = inParent + *delta;
            UpdateRect(&moved, 0);
        }
    }
    return 0;
}

// Adds the areas in front of this widget, in the coordinates of this widget's parent: the front
// siblings at every level (offset takes each level's areas into those coordinates), the overlay
// effects of every ancestor, and the root's software cursor.
int32_t CWidget::CollectFrontRects(CRegion* region, const gCPoint* offset)
{
    if (!parent) return 0;
    const int32_t index = parent->IndexOfChild(this);
    for (int32_t i = 0; i < index; ++i) {
        const CWidget* sibling = parent->GetChild(i);
        if (sibling->IsPlain()) {
            const gCPoint at = sibling->frameRect.TopLeft() + *offset;
            for (int32_t k = 0; k < sibling->GetChildCount(); ++k) {
                const CWidget* child = sibling->GetChild(k);
                if (!child->shown) continue;
                if (int32_t rc = region->AddRect(child->extentRect + at)) return rc;
            }
        } else if (sibling->shown) {
            if (int32_t rc = region->AddRect(sibling->extentRect + *offset)) return rc;
        }
    }
    for (int32_t i = 0; i < kEffectPlaces; ++i) {
        const CWidgetEffectBase* effect = parent->effectsOverlay[i];
        if (!effect) continue;
        if (int32_t rc = region->AddRect(effect->rect + *offset)) return rc;
    }
    if (const CBackdrop* root = dynamic_cast<const CBackdrop*>(parent); root && !parent->parent) {
        const CWidget* cursor = root->cursorWidget;
        if (cursor && cursor->shown) {
            if (int32_t rc = region->AddRect(cursor->extentRect + *offset)) return rc;
        }
    }
    const gCPoint up = *offset - parent->frameRect.TopLeft();
    return parent->CollectFrontRects(region, &up);
}

// ---- Effects ----

namespace {

// Stores effect in place (deleting what was there unless it is the same effect), taking it out of
// any other place of the widget first so that no two places hold one effect.
int32_t AttachEffect(CWidget& w, CWidgetEffectBase** group, eEffectGroup groupId, CWidgetEffectBase* effect,
                     int32_t index, int32_t flush)
{
    CWidgetEffectBase** place = EffectPlace(group, index);
    if (!place || !effect) return kResultBadParameter;
    if (*place != effect) {
        for (CWidgetEffectBase** g : {w.effectsUnder, w.effectsOver, w.effectsOverlay})
            for (int32_t i = 0; i < kEffectPlaces; ++i)
                if (g[i] == effect) g[i] = nullptr;
        if (*place) {
            // The old effect's area goes with it.
            w.Invalidate(0);
            delete *place;
        }
        *place = effect;
    }
    effect->SetGroup(groupId);
    effect->owner = &w;
    if (int32_t rc = w.PrepareEffect(effect, 0)) return rc;
    w.UpdateEffectBounds();
    w.Invalidate(flush);
    return 0;
}

void DeleteEffectAt(CWidgetEffectBase** group, int32_t index)
{
    CWidgetEffectBase** place = EffectPlace(group, index);
    if (!place || !*place) return;
    delete *place;
    *place = nullptr;
}

// Calls visit (effect, the part of rect the effect covers, the effect's alpha) for each effect of the
// group that meets rect, in place order; the first error ends the walk.
template <class Visit>
int32_t ForEachEffectIn(CWidgetEffectBase* const* group, const gCRect* rect, int32_t alpha, Visit visit)
{
    for (int32_t i = 0; i < kEffectPlaces; ++i) {
        CWidgetEffectBase* effect = group[i];
        if (!effect) continue;
        const gCRect x = *rect & effect->rect;
        if (gRectIsEmpty(x)) continue;
        if (int32_t rc = visit(effect, x, uint32_t(EffectAlpha(alpha, effect->GetOpacity())))) return rc;
    }
    return 0;
}

CWidgetEffectBase* EffectAt(CWidgetEffectBase* const* group, int32_t index)
{
    return index >= 0 && index < kEffectPlaces ? group[index] : nullptr;
}

} // namespace

int32_t CWidget::AttachEffectUnder(CWidgetEffectBase* effect, int32_t index, int32_t flush)
{
    return AttachEffect(*this, effectsUnder, kEffectUnder, effect, index, flush);
}

int32_t CWidget::AttachEffectOver(CWidgetEffectBase* effect, int32_t index, int32_t flush)
{
    return AttachEffect(*this, effectsOver, kEffectOver, effect, index, flush);
}

int32_t CWidget::AttachEffectOverlay(CWidgetEffectBase* effect, int32_t index, int32_t flush)
{
    return AttachEffect(*this, effectsOverlay, kEffectOverlay, effect, index, flush);
}

// A shape change can shrink the extent; the area the effect leaves is repainted too.
int32_t CWidget::PrepareEffect(CWidgetEffectBase* effect, int32_t flush)
{
    const gCRect oldExtent = extentRect;
    if (int32_t rc = effect->Prepare()) return rc;
    UpdateEffectBounds();
    if (shown && parent && !gRectIsEmpty(oldExtent) && (oldExtent & extentRect) != oldExtent)
        UpdateRect(&oldExtent, 0);
    Invalidate(flush);
    return 0;
}

int32_t CWidget::PrepareAllEffects()
{
    for (int32_t i = 0; i < kEffectPlaces; ++i) {
        for (CWidgetEffectBase* effect : {effectsUnder[i], effectsOver[i], effectsOverlay[i]}) {
            if (!effect) continue;
            if (int32_t rc = PrepareEffect(effect, 0)) return rc;
        }
    }
    return 0;
}

void CWidget::UpdateEffectBounds()
{
    gCRect effects{};
    bool any = false;
    for (const CWidgetEffectBase* const* group : {effectsUnder, effectsOver, effectsOverlay}) {
        for (int32_t i = 0; i < kEffectPlaces; ++i) {
            if (!group[i] || gRectIsEmpty(group[i]->rect)) continue;
            if (any)
                effects.Union(&effects, group[i]->rect);
            else
                effects = group[i]->rect;
            any = true;
        }
    }
    extentRect = frameRect;
    if (any) frameRect.Union(&extentRect, effects + frameRect.TopLeft());
}

int32_t CWidget::NotifyEffectsOfChange(CWidget* changed, const gCRect* rect)
{
    if (!parent || !shown) return 0;
    for (int32_t i = 0; i < kEffectPlaces; ++i) {
        for (CWidgetEffectBase* effect : {effectsUnder[i], effectsOver[i]}) {
            if (!effect) continue;
            if (int32_t rc = effect->OnOwnerChanged(changed, rect)) return rc;
        }
    }
    const gCRect inside = *rect - frameRect.TopLeft();
    for (int32_t i = 0; i < GetChildCount(); ++i) (void)GetChild(i)->NotifyEffectsOfChange(changed, &inside);
    for (int32_t i = 0; i < kEffectPlaces; ++i) {
        if (!effectsOverlay[i]) continue;
        if (int32_t rc = effectsOverlay[i]->OnOwnerChanged(changed, rect)) return rc;
    }
    return 0;
}

void CWidget::DeleteAllEffects()
{
    for (int32_t i = 0; i < kEffectPlaces; ++i) {
        DeleteEffectUnder(i);
        DeleteEffectOver(i);
        DeleteEffectOverlay(i);
    }
}

void CWidget::DeleteEffectUnder(int32_t index) { DeleteEffectAt(effectsUnder, index); }
void CWidget::DeleteEffectOver(int32_t index) { DeleteEffectAt(effectsOver, index); }
void CWidget::DeleteEffectOverlay(int32_t index) { DeleteEffectAt(effectsOverlay, index); }

CWidgetEffectBase* CWidget::GetEffectUnder(int32_t index) const { return EffectAt(effectsUnder, index); }
CWidgetEffectBase* CWidget::GetEffectOver(int32_t index) const { return EffectAt(effectsOver, index); }
CWidgetEffectBase* CWidget::GetEffectOverlay(int32_t index) const { return EffectAt(effectsOverlay, index); }

CWidgetEffectBase* CWidget::FindEffect(uint32_t typeCode)
{
    for (CWidgetEffectBase* const* group : {effectsUnder, effectsOver, effectsOverlay})
        for (int32_t i = 0; i < kEffectPlaces; ++i)
            if (group[i] && group[i]->GetTypeCode() == typeCode) return group[i];
    return parent ? parent->FindEffect(typeCode) : nullptr;
}

int32_t CWidget::RenderEffectsUnder(const gCRect* local, CImageBase* image, int32_t alpha)
{
    return RenderEffectGroup(effectsUnder, local, image, alpha);
}

int32_t CWidget::RenderEffectsOver(const gCRect* local, CImageBase* image, int32_t alpha)
{
    return RenderEffectGroup(effectsOver, local, image, alpha);
}

int32_t CWidget::RenderEffectsOverlay(const gCRect* local, CImageBase* image, int32_t alpha)
{
    return RenderEffectGroup(effectsOverlay, local, image, alpha);
}

int32_t CWidget::RenderEffectGroup(CWidgetEffectBase* const group[kEffectPlaces], const gCRect* local,
                                   CImageBase* image, int32_t alpha)
{
    return ForEachEffectIn(group, local, alpha, [image](CWidgetEffectBase* effect, const gCRect& x, uint32_t a) {
        if (effect->hiddenRegion.IsEmpty()) return effect->Render(&x, image, a);
        CRegion shown;
        if (shown.AddRect(x) || shown.Subtract(effect->hiddenRegion)) return int32_t(kResultNoMemory);
        for (int32_t k = 0; k < shown.Count(); ++k) {
            const gCRect part = shown.rects[k];
            if (int32_t rc = effect->Render(&part, image, a)) return rc;
        }
        return int32_t(0);
    });
}

int32_t CWidget::PreRenderEffectGroup(CWidgetEffectBase* const group[kEffectPlaces], const gCRect* local,
                                      CImageBase* image, int32_t alpha)
{
    return ForEachEffectIn(group, local, alpha, [image](CWidgetEffectBase* effect, const gCRect& x, uint32_t a) {
        return effect->PreRender(&x, image, a);
    });
}
