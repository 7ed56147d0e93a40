#include "app/ui/panes/CPaneMessageBoxes.h"

#include "app/ui/panes/CMessagePrompt.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppWin.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/gCUpdateResumer.h"

CPaneMessageBoxes::~CPaneMessageBoxes()
{
    if (prompt_ && prompt_->root && host_ && gMainBackdrop() == host_) (void)host_->DeleteChild(prompt_->root, 0);
    delete prompt_;
}

CMessagePrompt* CPaneMessageBoxes::PromptIn(CWidget* root)
{
    // A root that changed took the old prompt's widgets with it.
    if (prompt_ && host_ != root) {
        prompt_->root = nullptr;
        delete prompt_;
        prompt_ = nullptr;
    }
    if (prompt_) return prompt_;
    auto* made = new CMessagePrompt();
    if (made->Create(nullptr, root) != kResultSuccess) {
        delete made;
        return nullptr;
    }
    prompt_ = made;
    host_ = root;
    return prompt_;
}

int32_t CPaneMessageBoxes::Show(const void* owner, std::string_view text, std::string_view caption, uint32_t style)
{
    CAppBase* app = CAppBase::Get();
    auto* loop = dynamic_cast<CAppWin*>(app);
    CWindowBase* main = CAppBase::GetMainWindow();
    CBackdrop* root = gMainBackdrop();
    CMessagePrompt* prompt = loop && root && !showing_ && !app->IsQuitting() ? PromptIn(root) : nullptr;
    if (!prompt) return Fallback().Show(owner, text, caption, style);
    // Wherever the box is raised, the window draws while it is up, so the user sees what to answer.
    gCUpdateResumer drawing(root);

    CMessagePrompt::CQuestion question;
    question.caption = gCString::FromUtf8(caption);
    question.text = gCString::FromUtf8(text);
    question.style = style;
    prompt->root->BringToFront(0);
    if (prompt->Show(0, 1, gMessageValue(&question), nullptr) != kResultSuccess || !prompt->IsShown())
        return Fallback().Show(owner, text, caption, style);

    showing_ = true;
    loop->HoldRequests();
    // The prompt's glows need the heartbeat, also where the caller paused it for the box.
    const int32_t heartbeat = app->heartbeatEnabled;
    app->SetModeFlag();
    while (CAppBase::GetMainWindow() == main && !app->IsQuitting() && prompt->IsShown()) (void)app->PumpMessage();
    int32_t answer = CMessagePrompt::SafeAnswer(style);
    if (CAppBase::GetMainWindow() == main) {
        // The program ending closes the box with its safe answer.
        if (prompt->IsShown()) (void)prompt->Hide(0, 1, 0);
        if (prompt->answer != 0) answer = prompt->answer;
    }
    if (!heartbeat) app->ClearModeFlag();
    loop->ReleaseRequests();
    showing_ = false;
    return answer;
}
