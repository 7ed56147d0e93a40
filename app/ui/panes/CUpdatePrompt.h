#pragma once
// CUpdatePrompt: the modal question whether to take an update now. Accepting calls the update-accept
// hook of the window root the prompt hangs in (CTZ2PaneHost::AcceptUpdate); declining only closes
// it. The prompt takes the size its question needs.
#include <cstdint>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/CTZ2Pane.h"

class CUpdatePrompt : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 61000;
    static constexpr int32_t kLabelId = 61005;
    static constexpr int32_t kAcceptId = 61015;
    static constexpr int32_t kDeclineId = 61016;
    static constexpr int32_t kAcceptCaptionId = 61017;
    static constexpr int32_t kDeclineCaptionId = 61018;

    CUpdatePrompt();
    ~CUpdatePrompt() override = default;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHiding(int64_t param) override;

    // Every key that reaches the root stops there; Enter accepts at once, Escape declines fading out.
    static int32_t OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    CPromptButtons buttons{this, 80.0f, kGlowOnButtonParent};
};
