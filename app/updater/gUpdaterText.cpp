#include "app/updater/gUpdaterText.h"

#include "framework/core/gCStringTable.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"

gCString gUpdaterText(int64_t textId)
{
    const CAppBase* app = CAppBase::Get();
    if (!app || textId < 0 || textId > int64_t(UINT32_MAX)) return gCString(kStringTableMiss);
    return app->GetString(int32_t(uint32_t(textId)), 0);
}

void gFlushMainWindow()
{
    CWindowBase* window = CAppBase::GetMainWindow();
    if (CBackdrop* root = window ? window->GetRootWidget() : nullptr) root->Flush();
}
