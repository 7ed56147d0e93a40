#include "devtools/paneview/CMenuTestScene.h"

#include <cinttypes>
#include <cstdio>

#include "app/ui/panes/CTZ2Control.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Each constructor overwrites this pointer, so the most recently built scene receives commands.
CMenuTestScene* gScene = nullptr; // the executor's way back; one scene per viewer

} // namespace

int32_t CMenuTestScene::CDocumentStandIn::OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand)
{
    float* number = gMessagePointer<float>(value);
    switch (message) {
    case kMsgZoom:
        if (!number) return kResultBadParameter;
        // As a command kMsgZoom sets the zoom; otherwise it is a query and the zoom is written
        // into the caller's float. For example, zoom 1 after ZoomIn becomes 2, and after ZoomOut
        // becomes 1 again.
        if (isCommand) zoom = *number;
        else *number = zoom;
        return kResultSuccess;
    case kMsgZoomIn: zoom *= 2.0f; return kResultSuccess;
    case kMsgZoomOut: zoom *= 0.5f; return kResultSuccess;
    default: return kResultSuccess; // nothing to undo, no recent paintings, no layers
    }
}

CMenuTestScene::CMenuTestScene() { gScene = this; }

CMenuTestScene::~CMenuTestScene()
{
    // The executor is removed first, so no menu command reaches a scene that is being destroyed.
    gSetMenuCommandExecutor(nullptr);
    if (gGetBackboneTarget() == &document_) gSetBackboneTarget(nullptr);
    if (gScene == this) gScene = nullptr;
}

int32_t CMenuTestScene::Build(CBackdrop* backdrop)
{
    gSetBackboneTarget(&document_);
    gSetMenuCommandExecutor(Execute);
    // The popup manager is initialised, then the bar and the manager are linked to each other, all
    // before the bar is created.
    popups_ = std::make_unique<CTZ2PopupManager>();
    bar_ = std::make_unique<CTZ2MenuBar>();
    prompt_ = std::make_unique<CStringPrompt>();
    if (int32_t rc = popups_->Init(backdrop)) return rc;
    bar_->SetPopupManager(popups_.get());
    popups_->SetMenuBar(bar_.get());
    if (int32_t rc = bar_->Create(this, backdrop)) return rc;
    if (int32_t rc = prompt_->Create(this, backdrop)) return rc;
    if (int32_t rc = bar_->Show(0, 1, 0, nullptr)) return rc;
    // Where the titles are, for whoever drives the window from outside.
    for (int32_t i = 0; i < bar_->titles.Count(); ++i) {
        const CWidget* title = bar_->titles[i]->GetWidget();
        gCRect frame = title->frameRect;
        // frameRect is in its parent's coordinates; converting it to root coordinates makes the
        // printed centre a window position. For example, left 100 and right 180 give x 140.
        if (title->parent) title->parent->LocalToRootRect(frame);
        std::printf("title %d %d %d\n", int(bar_->titles[i]->GetControlId()), int((frame.left + frame.right) / 2),
                    int((frame.top + frame.bottom) / 2));
    }
    // The flush makes the lines visible to an outside reader before the window starts waiting for
    // input.
    std::fflush(stdout);
    return kResultSuccess;
}

int32_t CMenuTestScene::Execute(CTZ2MenuBar*, int32_t listId, int64_t itemId)
{
    CMenuTestScene* scene = gScene;
    // With no scene or no prompt, the command is neither counted nor recorded.
    if (!scene || !scene->prompt_) return kResultSuccess;
    ++scene->commands_;
    scene->lastList_ = listId;
    scene->lastItem_ = itemId;
    // Every chosen item asks for a name, as renaming a layer does.
    CStringPromptSetup setup(-1, gCPoint{300, 160}, gCString(), 0, gCString(u"Name:"));
    return scene->prompt_->Show(1, 1, gMessageValue(&setup), scene);
}

int32_t CMenuTestScene::OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t)
{
    // Every other message is ignored but still returns success.
    if (message != kMsgPromptTextEntered) return kResultSuccess;
    ++answers_;
    // A null text still counts as an answer, and answer_ keeps its earlier value.
    if (const gCString* text = gMessagePointer<gCString>(value)) answer_ = text->ToUtf8();
    return kResultSuccess;
}

void CMenuTestScene::Report(std::string* out) const
{
    char line[160];
    std::snprintf(line, sizeof line, "menu-bar-shown %d\n", bar_ ? int(bar_->IsShown()) : 0);
    out->append(line);
    std::snprintf(line, sizeof line, "commands %d\nlast-command %d %" PRId64 "\n", int(commands_), int(lastList_),
                  lastItem_);
    out->append(line);
    std::snprintf(line, sizeof line, "prompt-answers %d\n", int(answers_));
    out->append(line);
    out->append("prompt-text " + answer_ + "\n");
}
