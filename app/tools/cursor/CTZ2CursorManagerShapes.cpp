// The outline shapes of the cursor manager: each invalidation stores the shape points of mOutline
// and hands the rectangles that cover its band to the canvas view; each painter paints the band of
// mOutline into the view image, lit by the renderer.
#include "app/tools/cursor/CTZ2CursorManager.h"

#include "app/tools/engine/CToolBase.h"
#include "framework/imaging/CImageBase.h"

namespace {

// Forwards each covered rectangle to the view's InvalidateChildRect with a second argument of 0.
// The view pointer is not owned, and each sink lives only for one invalidation call.
class ViewSink : public COutlineSink {
public:
    explicit ViewSink(CCursorView* view) : view_(view) {}
    void AddRect(const gCRect& rect) override { view_->InvalidateChildRect(&rect, 0); }

private:
    CCursorView* view_ = nullptr;
};

// The whole target when no dirty rectangle is given.
gCRect Area(CImageBase* target, const gCRect* dirty)
{
    if (dirty) return *dirty;
    gCRect all{};
    if (target) target->GetRect(&all);
    return all;
}

} // namespace

// A fresh CToolOutline is built from mOutline on every call: the pen position becomes the centre,
// and both radii, the angle and the pen tilt are copied. Every invalidation and paint therefore
// sees the current outline state.
CToolOutline CTZ2CursorManager::Geometry() const
{
    return {{mOutline.pen.x, mOutline.pen.y}, mOutline.radius, mOutline.radius2, mOutline.angle, mOutline.pen.tilt};
}

float CTZ2CursorManager::RingRadius() const
{
    // The palette knife and the roller show a full-size ring crossed by their blade.
    const bool full = mOutline.toolId == kToolPaletteKnife || mOutline.toolId == kToolRoller;
    // Worked number: with a radius of 20, other tools get a ring of 18, while the knife and the
    // roller get 20.
    return full ? mOutline.radius : 0.9f * mOutline.radius;
}

void CTZ2CursorManager::InvalidateRing()
{
    CCursorView* view = mCanvas ? mCanvas->GetView() : nullptr;
    if (!view) return;
    ViewSink sink(view);
    Geometry().InvalidateRing(RingRadius(), sink);
}

void CTZ2CursorManager::InvalidateEllipse()
{
    CCursorView* view = mCanvas ? mCanvas->GetView() : nullptr;
    if (!view) return;
    const CToolOutline g = Geometry();
    // The ellipse box corners are written into mShapePoints before the invalidation rectangles go
    // to the view.
    g.EllipseBoxPoints(mShapePoints);
    ViewSink sink(view);
    g.InvalidateEllipse(sink, view->GetViewRect());
}

void CTZ2CursorManager::InvalidateSprayShape()
{
    CCursorView* view = mCanvas ? mCanvas->GetView() : nullptr;
    if (!view) return;
    const CToolOutline g = Geometry();
    // The spray box stored here is what PaintSprayShape later reads from mShapePoints.
    // Invalidation must therefore run before painting, or the painter uses an older box.
    g.SprayBoxPoints(mShapePoints);
    ViewSink sink(view);
    g.InvalidateSpray(mShapePoints, sink, view->GetViewRect());
}

void CTZ2CursorManager::InvalidateBlade(float k)
{
    if (!mCanvas || !mCanvas->GetView()) return;
    Geometry().BladePoints(k, mShapePoints);
    // The blade is one segment through the centre, reaching k times the radius on each side.
    InvalidateSegment(mShapePoints[0], mShapePoints[1]);
}

void CTZ2CursorManager::InvalidateRollerRect()
{
    if (!mCanvas || !mCanvas->GetView()) return;
    Geometry().RollerRectPoints(mShapePoints);
    // The (i + 1) % 4 index closes the rectangle, so the fourth edge runs from point 3 back to
    // point 0.
    for (int32_t i = 0; i < 4; ++i) InvalidateSegment(mShapePoints[i], mShapePoints[(i + 1) % 4]);
}

void CTZ2CursorManager::InvalidateSegment(gCFPoint a, gCFPoint b)
{
    CCursorView* view = mCanvas ? mCanvas->GetView() : nullptr;
    if (!view) return;
    ViewSink sink(view);
    CToolOutline::InvalidateSegment(a, b, sink);
}

void CTZ2CursorManager::PaintRing(CImageBase* target, const gCRect* dirty)
{
    // Nothing is painted without a canvas or a shader. A null dirty rectangle means the whole
    // target, and a null target yields an empty rectangle.
    if (COutlineShader* shader = mCanvas ? mCanvas->GetOutlineShader() : nullptr)
        Geometry().PaintRing(target, Area(target, dirty), RingRadius(), *shader);
}

void CTZ2CursorManager::PaintEllipse(CImageBase* target, const gCRect* dirty)
{
    if (COutlineShader* shader = mCanvas ? mCanvas->GetOutlineShader() : nullptr)
        Geometry().PaintEllipse(target, Area(target, dirty), *shader);
}

void CTZ2CursorManager::PaintSprayShape(CImageBase* target, const gCRect* dirty)
{
    if (COutlineShader* shader = mCanvas ? mCanvas->GetOutlineShader() : nullptr)
        Geometry().PaintSpray(target, Area(target, dirty), mShapePoints, *shader);
}

void CTZ2CursorManager::PaintRollerRect(CImageBase* target, const gCRect* dirty)
{
    // The four edges come from mShapePoints as InvalidateRollerRect last left them. Each
    // PaintSegment call checks for the shader on its own.
    for (int32_t i = 0; i < 4; ++i) PaintSegment(target, dirty, mShapePoints[i], mShapePoints[(i + 1) % 4]);
}

void CTZ2CursorManager::PaintSegment(CImageBase* target, const gCRect* dirty, gCFPoint a, gCFPoint b)
{
    if (COutlineShader* shader = mCanvas ? mCanvas->GetOutlineShader() : nullptr)
        CToolOutline::PaintSegment(target, Area(target, dirty), a, b, *shader);
}
