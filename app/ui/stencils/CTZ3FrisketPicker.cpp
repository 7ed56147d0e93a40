// CTZ3FrisketPicker: the pane itself: its making, binding, background, moving, resizing and the list
// of recently used stencils.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include "app/ui/panes/CTZ2Button.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/shell/CAppBase.h"

CTZ3FrisketPicker::CTZ3FrisketPicker()
{
    resourceId = kRootId;
    tabId = kTabId;
    widgetKind = kPaneImWidget;
    modal = 0;
}

CTZ3FrisketPicker::~CTZ3FrisketPicker()
{
    DeleteAll(buttons);
    DeleteAll(folders);
    DeleteAll(extraFolders);
    DeleteAll(items);
    DeleteAll(recentStencils);
    DeleteAll(folderButtons);
    DeleteAll(fixedButtons);
    DeleteAll(itemButtons);
    DeleteAll(stencilButtons);
}

gCString CTZ3FrisketPicker::Text(int64_t id, int32_t part)
{
    const CAppBase* app = CAppBase::Get();
    // Ten-digit ids are kept as the bit pattern of their low 32 bits.
    return app ? app->GetString(int32_t(uint32_t(id)), part) : gCString();
}

int32_t CTZ3FrisketPicker::OnCreate() { return 0; }
int32_t CTZ3FrisketPicker::OnHiding(int64_t) { return 0; }

int32_t CTZ3FrisketPicker::ShowAnimated(int32_t animate, int32_t redraw, int64_t, gCCmdTarget* newOwner)
{
    return Show(animate, redraw, kKeepLists, newOwner);
}

int32_t CTZ3FrisketPicker::HideAnimated(int32_t animate, int32_t redraw, int64_t)
{
    return Hide(animate, redraw, kKeepLists);
}

int32_t CTZ3FrisketPicker::LayoutPane(int32_t) { return 0; }
int32_t CTZ3FrisketPicker::OnTabDrag(int64_t, CWidget*, CWidget**, const gCPoint*) { return 0; }
int32_t CTZ3FrisketPicker::OnResizeGrip(CTZ2Control*) { return 0; }
int32_t CTZ3FrisketPicker::RememberStencil(const gCFPath*) { return 0; }
int32_t CTZ3FrisketPicker::GetStencilNames(std::vector<gCString>*) const { return 0; }
gCPoint CTZ3FrisketPicker::ClampPanePosition(gCPoint wanted, gCPoint, gCPoint) { return wanted; }
int32_t CTZ3FrisketPicker::ClampPaneHeight(int32_t wanted, int32_t, int32_t) { return wanted; }
CTZ2Button* CTZ3FrisketPicker::MakeButton(CWidget*, float) { return nullptr; }
CWidget* CTZ3FrisketPicker::MakeRow(CWidget*, int32_t*) { return nullptr; }
