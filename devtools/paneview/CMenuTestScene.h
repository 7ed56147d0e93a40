#pragma once
// CMenuTestScene: the viewer's menu scene (mode "menus"): the program's menu bar with its popup
// manager and string prompt, on the program's own resources. A chosen menu item is recorded and
// answered with the string prompt, so a test walks the menus with the mouse and the keys and then
// sees the prompt answer its owner. A small document target stands in for the painting: it answers
// the zoom and has nothing to undo.
#include <cstdint>
#include <memory>
#include <string>

#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "devtools/paneview/CPaneViewScene.h"
#include "framework/core/gCCmdTarget.h"

class CMenuTestScene : public CPaneViewScene, public gCCmdTarget {
public:
    CMenuTestScene();
    ~CMenuTestScene() override;

    gCPoint Size() const override { return {900, 520}; }
    [[nodiscard]] int32_t Build(CBackdrop* backdrop) override;
    void Report(std::string* out) const override;

    // The prompt's answer.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

private:
    // The painting's stand-in: the zoom, and no undo steps.
    class CDocumentStandIn : public gCCmdTarget {
    public:
        [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
        float zoom = 1.0f;
    };

    static int32_t Execute(CTZ2MenuBar* bar, int32_t listId, int64_t itemId);

    CDocumentStandIn document_;
    std::unique_ptr<CTZ2PopupManager> popups_;
    std::unique_ptr<CTZ2MenuBar> bar_;
    std::unique_ptr<CStringPrompt> prompt_;
    int32_t commands_ = 0;
    int32_t lastList_ = 0;
    int64_t lastItem_ = 0;
    int32_t answers_ = 0;
    std::string answer_;
};
