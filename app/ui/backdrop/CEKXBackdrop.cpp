#include "app/ui/backdrop/CEKXBackdrop.h"

#include "framework/imaging/CImage8.h"

#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"

CEKXBackdrop::CEKXBackdrop()
{
    backgroundColour = kDeskColour;
    (void)footprintRandom.Seed();
    SetRolloverEnabled(1);
}

CEKXBackdrop::~CEKXBackdrop() { delete stencilMask; }

CEKXBackdrop* CEKXBackdrop::Get()
{
    CWindowBase* main = CAppBase::GetMainWindow();
    return main ? dynamic_cast<CEKXBackdrop*>(main->root) : nullptr;
}

int32_t CEKXBackdrop::BuildInterface()
{
    canvasView = FindById(kCanvasViewId);
    if (!canvasView) return kResultResourceNotFound;
    (void)SendToBackbone(kMsgInitialiseBackbone, this, 0);
    return SendToBackbone(kMsgToolSelected, this, currentToolId);
}
