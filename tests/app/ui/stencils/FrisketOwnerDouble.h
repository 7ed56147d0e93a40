#pragma once
// A stand-in for the stencil manager: a canvas of a chosen size and zoom shown at an offset in the
// host, with no view rotation, and a count of what the stencil asked of it.
#include <cstdint>
#include <vector>

#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CWidget.h"

namespace frisket {

class OwnerDouble : public CFrisketWidget::COwner {
public:
    bool GetCanvasView(CFrisketWidget::CanvasView* out) const override
    {
        if (!hasCanvas) return false;
        *out = view;
        return true;
    }
    gCFPoint CanvasToView(gCFPoint p) const override { return p * view.zoom + offset; }
    gCFPoint ViewToCanvas(gCFPoint v) const override { return (v - offset) / view.zoom; }
    int32_t RemoveStencil(CFrisketWidget* stencil) override
    {
        removed.push_back(stencil);
        return kResultSuccess;
    }
    int32_t RebuildViewMask(gCRect, gCRect) override
    {
        ++viewRebuilds;
        return kResultSuccess;
    }
    int32_t RebuildCanvasMask(gCRect, gCRect) override
    {
        ++canvasRebuilds;
        return kResultSuccess;
    }

    bool hasCanvas = true;
    CFrisketWidget::CanvasView view{1000, 800, 1.0f, 0.0f, {0, 0, 1400, 1200}};
    gCFPoint offset{200.0f, 200.0f};
    std::vector<CFrisketWidget*> removed;
    int32_t viewRebuilds = 0;
    int32_t canvasRebuilds = 0;
};

// A host widget that records the rectangles its children invalidate.
class RecordingHost : public CWidget {
public:
    void InvalidateRect(const gCRect* local, int32_t) override { rects.push_back(*local); }
    std::vector<gCRect> rects;
};

} // namespace frisket
