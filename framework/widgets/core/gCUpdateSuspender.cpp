#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"

gCUpdateSuspender::gCUpdateSuspender(CBackdrop* r) : root(r)
{
    if (!root) return;
    savedValue = root->GetGuardValue();
    root->SetGuardValue(1);
}

void gCUpdateSuspender::Release()
{
    // Once the main window is gone its root may be too: leave it alone then.
    if (!root || !CAppBase::GetMainWindow()) return;
    root->SetGuardValue(savedValue);
    root = nullptr;
}
