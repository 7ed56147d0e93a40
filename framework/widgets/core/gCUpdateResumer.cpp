#include "framework/widgets/core/gCUpdateResumer.h"

#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"

gCUpdateResumer::gCUpdateResumer(CBackdrop* r) : root(r)
{
    if (!root) return;
    savedValue = root->GetGuardValue();
    if (savedValue == 0) return;
    root->SetGuardValue(0);
    // An expose that came while the root was held was not painted either: the whole window now.
    root->InvalidateRect(&root->frameRect, 1);
}

void gCUpdateResumer::Release()
{
    // Once the main window is gone its root may be too: leave it alone then.
    if (!root || !CAppBase::GetMainWindow()) return;
    root->SetGuardValue(savedValue);
    root = nullptr;
}
