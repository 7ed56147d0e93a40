#pragma once
// A stencil manager on a real canvas (FrisketManagerDesk.h) driven by a scripted pointer: the document
// target answers the current tool and can refuse one message, the host hands out a popup manager and a
// text prompt that record what they are asked, and the message queue keeps what is posted so a test
// can run it when the handler that posted it has returned.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2ValuePrompt.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/EventTranslation.h"
#include "framework/shell/CWinWindow.h"
#include "tests/app/ui/stencils/FrisketManagerDesk.h"
#include "tests/support/CanvasPointer.h"

namespace frisket {

class ToolTarget : public RecordingTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        (void)RecordingTarget::OnMessage(message, sender, value, isCommand);
        if (message == kMsgGetToolId && !isCommand)
            if (int32_t* tool = gMessagePointer<int32_t>(value)) *tool = toolId;
        return message == refused ? refusal : 0;
    }
    int32_t toolId = 4900; // a painting tool
    uint32_t refused = 0;
    int32_t refusal = 0;
};

class MenusDouble : public CTZ3ChoiceMenus {
public:
    int32_t OpenMenu(const COpenMenuRequest& request) override
    {
        Opened o{request.owner, request.resourceId, {request.x, request.y}, {}, {}};
        if (request.disabledIds)
            for (int64_t id : *request.disabledIds) o.disabled.push_back(id);
        if (request.checkedIds)
            for (int64_t id : *request.checkedIds) o.checked.push_back(id);
        opened.push_back(o);
        return 0;
    }
    int32_t MenuIdOf(gCCmdTarget* menu) const override { return menu ? menuId : -1; }

    struct Opened {
        gCCmdTarget* owner = nullptr;
        int32_t resourceId = 0;
        gCPoint at{};
        std::vector<int64_t> disabled;
        std::vector<int64_t> checked;
    };
    std::vector<Opened> opened;
    int32_t menuId = 51200;
};

class PromptDouble : public CTZ2ValuePrompt {
public:
    int32_t ShowPrompt(const CStringPromptSetup& setup, gCCmdTarget* asker) override
    {
        shown.push_back({setup.textId, setup.position, setup.initialText.ToUtf8(), setup.digitsOnly, asker});
        return 0;
    }
    struct Shown {
        int32_t textId = -1;
        gCPoint at{};
        std::string text;
        int32_t digitsOnly = 0;
        gCCmdTarget* asker = nullptr;
    };
    std::vector<Shown> shown;
};

class MenuHost : public MaskHost {
public:
    using MaskHost::MaskHost;
    CTZ3ChoiceMenus* GetStencilMenus() override { return &menus; }
    CTZ2ValuePrompt* GetStencilPrompt() override { return &prompt; }
    MenusDouble menus;
    PromptDouble prompt;
};

// A 1000 x 800 window showing a 400 x 300 canvas, the scripted application, the recording targets
// and the queue.
struct PointerDesk {
    PointerDesk() : menuHost(&desk.paintable.root, 1000, 800)
    {
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&desk.manager);
        desk.manager.SetHost(&menuHost);
    }
    ~PointerDesk()
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }
    // An image stencil of w x h covered pixels centred at (x, y) in the window, in a mode.
    CFrisketWidget* Image(int32_t w, int32_t h, int32_t mode, int32_t x, int32_t y)
    {
        return dynamic_cast<CFrisketWidget*>(desk.manager.AddStencil(new CImage8(w, h),
                                                                     CTZ3FrisketManager::eStencilKind::kImage, mode, x, y));
    }
    // Runs the handler with the pointer following the steps (the first is the press, handed to the
    // handler in the stencil's own pixels).
    int32_t Left(CFrisketWidget* st, std::vector<testsupport::PointerStep> steps, CWidget** handledBy = nullptr)
    {
        Script(std::move(steps));
        CWidget* by = nullptr;
        const gCPoint local = PressIn(st);
        const int32_t rc = CTZ3FrisketManager::OnWidgetDrag(gMessageValue(&desk.manager), st, &by, &local);
        if (handledBy) *handledBy = by;
        return rc;
    }
    int32_t Right(CFrisketWidget* st, std::vector<testsupport::PointerStep> steps)
    {
        Script(std::move(steps));
        CWidget* by = nullptr;
        const gCPoint local = PressIn(st);
        return CTZ3FrisketManager::OnWidgetRightButton(gMessageValue(&desk.manager), st, &by, &local);
    }
    // The script's first step in the widget's own pixels.
    gCPoint PressIn(const CWidget* widget) const
    {
        gCPoint p = app.steps.empty() ? gCPoint{} : gCPoint{app.steps[0].x, app.steps[0].y};
        widget->ScreenToLocalPoint(p);
        return p;
    }
    void Script(std::vector<testsupport::PointerStep> steps)
    {
        app.steps = std::move(steps);
        app.index = 0;
    }
    // Runs what was posted, as the message loop does once the handler has returned.
    int32_t RunPosted()
    {
        int32_t n = 0;
        platform::Event e;
        while (queue.Peek({}, &e, true)) {
            (void)gClassWindowProc(e);
            ++n;
        }
        return n;
    }

    testsupport::ScriptedApp app;
    platform::LocalEventQueue queue;
    platform::ScopedService<platform::EventQueue> queueScope{queue};
    Desk desk{400, 300, 1000, 800};
    ToolTarget backbone;
    MenuHost menuHost;
};

// Pointer steps held with the primary or the secondary button.
inline testsupport::PointerStep Held(int32_t x, int32_t y) { return {x, y, true, false}; }
inline testsupport::PointerStep HeldRight(int32_t x, int32_t y) { return {x, y, false, true}; }

} // namespace frisket
