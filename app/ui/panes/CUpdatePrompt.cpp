/*
 * Runs a modal two-button prompt. OnCreate maps Enter and Escape to accept and decline, sets both
 * buttons to hide the prompt at once, and lowers their captions for the Japanese interface.
 * OnShowing fits the prompt around its label, draws the frame and the buttons' glow, and plays a
 * sound. OnHiding asks the pane host to accept the update only when the prompt was hidden with the
 * accept id.
 */
#include "app/ui/panes/CUpdatePrompt.h"

#include "app/ui/panes/CTZ2PaneHost.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kPromptSound = 2;
constexpr int32_t kJapaneseCaptionDrop = 7;
// Without a window to measure, the question may take the widest prompt there is.
constexpr int32_t kNoRoom = INT32_MAX / 2;
// The question's prompt: no cap on its width, and shorter than the text prompt (no field).
constexpr CPromptLabelFit kFit{240, INT32_MAX, 20, 64, 34};
} // namespace

CUpdatePrompt::CUpdatePrompt()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
}

int32_t CUpdatePrompt::OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    if (handledBy) *handledBy = widget;
    auto* prompt = gMessagePointer<CUpdatePrompt>(user);
    // Enter hides the prompt with kAcceptId as the parameter OnHiding checks, and Escape hides it
    // with 0. Every key counts as handled, including keys that do nothing.
    if (key == kEnter) return prompt->Hide(0, 1, kAcceptId);
    if (key == kEscape) return prompt->Hide(1, 1, 0);
    return kResultSuccess;
}

int32_t CUpdatePrompt::OnCreate()
{
    (void)root->SetKeyDownHandler(&CUpdatePrompt::OnKey, gMessageValue(this));
    if (int32_t rc = buttons.Setup({{kAcceptId, 1, kPromptHideAtOnce}, {kDeclineId, 2, kPromptHideAtOnce}})) return rc;
    if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
        // Each caption is moved 7 down from its current top, and captions that are not found are
        // skipped.
        for (int32_t id : {kAcceptCaptionId, kDeclineCaptionId})
            if (CWidget* caption = root->FindById(id)) (void)caption->SetY(caption->frameRect.top + kJapaneseCaptionDrop, 0);
    }
    return kResultSuccess;
}

int32_t CUpdatePrompt::OnShowing(int32_t, int32_t, int64_t)
{
    // The glow is reset at every showing, before it is shaped again below.
    buttons.ResetGlow();
    CWidget* label = root->FindById(kLabelId);
    // Without the label, the prompt shows unfitted, with no frame drawn and no sound.
    if (!label) return kResultSuccess;
    CBackdrop* backdrop = GetBackdrop();
    // Each step stops the showing at its first failure, so a failed fit leaves the frame and glow
    // undrawn and the sound unplayed.
    if (int32_t rc = gFitPromptToLabel(root, label, backdrop ? backdrop->GetWidth() : kNoRoom, kFit)) return rc;
    if (int32_t rc = CPromptButtons::DrawFrame(root)) return rc;
    if (int32_t rc = gShapeButtonPairGlow(buttons, root, kAcceptId, kDeclineId, 0)) return rc;
    if (auto* labelImage = dynamic_cast<CImWidget*>(label)) (void)labelImage->RefreshEffects(0);
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kPromptSound);
    return kResultSuccess;
}

int32_t CUpdatePrompt::OnHiding(int64_t param)
{
    // Only a hide carrying kAcceptId accepts the update; a decline or Escape passes through with
    // nothing done.
    if (param == kAcceptId)
        if (CTZ2PaneHost* host = CTZ2PaneHost::Of(GetBackdrop())) (void)host->AcceptUpdate();
    return kResultSuccess;
}
