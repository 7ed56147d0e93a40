/*
 * Freezes what the tree paints beneath the widget into the widget's image. Capture sets capturing
 * and has the root render the widget's root rect into its back buffer; while capturing is set,
 * Draw copies pixels out of the target instead of drawing. After a successful pass, captured is
 * set and Draw shows the image as any image widget does.
 */
#include "framework/widgets/classes/CStaticWidget.h"

#include <cstring>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CBackdrop.h"

CStaticWidget::CStaticWidget() { SetTypeCode(kStaticWidgetTypeCode); }

int32_t CStaticWidget::Draw(const gCRect* local, CImageBase* target, int32_t alpha)
{
    if (captured) return CImWidget::Draw(local, target, alpha);
    // When it is neither captured nor capturing, the widget paints nothing, so what lies beneath
    // stays visible.
    if (!capturing) return kResultSuccess;
    if (!target || !image) return kResultNoMemory;
    CImNav src(target, local);
    if (!src.Row(0)) return kResultNoMemory;
    const gCRect area{src.clip.left - target->origin.x, src.clip.top - target->origin.y,
                      src.clip.right - target->origin.x, src.clip.bottom - target->origin.y};
    // area is already in the image's own coordinates, so the image origin is zeroed for the copy
    // and restored afterwards.
    const gCPoint o = image->origin;
    image->origin = gCPoint{};
    int32_t rc = kResultSuccess;
    {
        // Only the part the image covers is taken: the image is never written past its edges.
        CImNav dst(image, &area);
        if (!dst.Row(0)) {
            rc = gRectIsEmpty(area & gCRect{0, 0, image->width, image->height}) ? kResultSuccess : kResultNoMemory;
        } else {
            // dx and dy count what the image's clip trimmed from area's top-left, so source and
            // destination rows stay on the same pixels.
            const int32_t dx = dst.clip.left - area.left, dy = dst.clip.top - area.top;
            for (int32_t y = 0; y < dst.height; ++y)
                std::memcpy(dst.Row(y), src.Row(y + dy) + dx, size_t(dst.width) * 4);
        }
    }
    image->origin = o;
    return rc;
}

int32_t CStaticWidget::Capture()
{
    if (!parent) return kResultSuccess;
    capturing = 1;
    gCRect r = frameRect;
    parent->LocalToRootRect(r);
    auto* root = dynamic_cast<CBackdrop*>(GetRoot());
    int32_t rc = kResultSuccess;
    if (root && root->backBuffer) {
        rc = root->RenderPrePass(&r, root->backBuffer, 255);
        if (rc == kResultSuccess) {
            (void)root->RenderAll(r);
            opaque = 1;
            captured = 1;
        }
    }
    capturing = 0;
    return rc;
}
