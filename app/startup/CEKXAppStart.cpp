// The start: the command line, the provider texts, the backdrop and the backbone, the splash screen,
// the main window and the first painting.
#include "app/startup/CEKXApp.h"

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CProjectInfo.h"
#include "app/startup/CEKXBackdrop.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CWindowBase.h"

CEKXBackdrop* CEKXApp::NewBackdrop() { return new CEKXBackdrop(); }

CEKXBackbone* CEKXApp::NewBackbone() { return new CEKXBackbone(); }

gCString CEKXApp::TrimCommandLine(gCString commandLine) { return commandLine; }

CEKXApp::CLogoPlacement CEKXApp::FitLogo(int32_t w, int32_t h) { return CLogoPlacement{w, h, 11, 11}; }

int32_t CEKXApp::OnStart(gCString commandLine)
{
    CEKXBackdrop* root = NewBackdrop();
    backbone.reset(NewBackbone());
    backbone->SetNetworkPollingFlag(&networkPolling);
    gSetBackboneTarget(backbone.get());
    gSetBackdropTarget(root);
    const int32_t rc = CreateMainWindowAt(root, 130, kPlaceCentreX | kPlaceCentreY | kPlaceSizeFraction | kPlaceResizable,
                                          kPlaceOpen, kPlaceOpen, 0.8f, 0.8f, gCString(u"Tintora 2"), true);
    if (rc) return rc;
    if (CCanvas* canvas = backbone->GetCanvas()) (void)canvas->AttachView(nullptr);
    CProjectInfo record(640, 480, gCString(CProjectInfo::kUnnamed), gCString(), nullptr);
    (void)SendToBackbone(kMsgNewPainting, this, gMessageValue(&record));
    SetModeFlag();
    return kResultSuccess;
}
