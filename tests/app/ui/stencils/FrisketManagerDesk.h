#pragma once
// A stencil manager on a real canvas: a main-window root of a chosen size holding the canvas view and
// the host layer (widget 7), the window's stroke mask, and the two global targets recording what the
// manager sends (the document target answers the unit query with a chosen unit).
#include <cstdint>
#include <vector>

#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "app/ui/stencils/StencilRecords.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "tests/support/CanvasPointer.h"

namespace frisket {

struct SentRecord {
    uint32_t message = 0;
    int64_t value = 0;
    int32_t isCommand = 0;
};

class RecordingTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        sent.push_back({message, value, isCommand});
        if (message == kMsgStencilAdded)
            if (const auto* notice = gMessagePointer<const StencilAddedNotice>(value)) added.push_back(*notice);
        if (message == kMsgUnit && !isCommand && answerUnit)
            if (int32_t* unit = gMessagePointer<int32_t>(value)) *unit = documentUnit;
        return 0;
    }
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (const SentRecord& s : sent) n += s.message == message ? 1 : 0;
        return n;
    }
    std::vector<SentRecord> sent;
    std::vector<StencilAddedNotice> added;
    bool answerUnit = true;
    int32_t documentUnit = 1;
};

class MaskHost : public CTZ3FrisketManager::CHost {
public:
    MaskHost(CWidget* rootWidget, int32_t w, int32_t h) : root(rootWidget), mask(w, h) {}
    CImage8* GetStencilMask() override { return &mask; }
    CWidget* GetStencilRoot() override { return root; }
    void GetStencilCovers(gCArray<gCRect>& out) override
    {
        for (const gCRect& r : covers) (void)out.Add(r);
    }
    CWidget* root = nullptr;
    CImage8 mask;
    std::vector<gCRect> covers; // the open panes' frames
};

struct Desk {
    // A canvas of canvasW x canvasH shown at zoom 1 from the top-left of a window of viewW x viewH.
    Desk(int32_t canvasW, int32_t canvasH, int32_t viewW, int32_t viewH)
        : paintable(canvasW, canvasH, viewW, viewH), host(&paintable.root, viewW, viewH)
    {
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&backdrop);
        hostLayer = new CWidget;
        hostLayer->SetID(CTZ3FrisketManager::kHostLayerId);
        hostLayer->SetShown(1, 0);
        (void)paintable.root.InsertChild(hostLayer, 0);
        hostLayer->frameRect = {0, 0, viewW, viewH};
        manager.SetHost(&host);
        (void)manager.OnMessage(kMsgCanvasCreated, nullptr,
                                gMessageValue(static_cast<CCursorCanvas*>(&paintable.canvas)), 1);
    }
    ~Desk()
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }
    CCanvas& Canvas() { return paintable.canvas; }
    CFrisketWidget* Ruler(int32_t mode, int32_t x, int32_t y)
    {
        return dynamic_cast<CFrisketWidget*>(
            manager.AddStencil(nullptr, CTZ3FrisketManager::eStencilKind::kRuler, mode, x, y));
    }
    static uint8_t At(CImage8* image, int32_t x, int32_t y)
    {
        CImNav8 nav(image, nullptr);
        return nav.pixels ? nav.Row(y)[x] : 0;
    }
    uint8_t StrokeMaskAt(int32_t x, int32_t y) { return At(&host.mask, x, y); }
    uint8_t PaintMaskAt(int32_t x, int32_t y) { return At(Canvas().workMask, x, y); }

    RecordingTarget backbone;
    RecordingTarget backdrop;
    testsupport::PaintableCanvas paintable;
    MaskHost host;
    CWidget* hostLayer = nullptr; // owned by the root
    // Destroyed before the widget tree, as in the backdrop.
    CTZ3FrisketManager manager;
};

} // namespace frisket
