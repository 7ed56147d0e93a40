#include "app/startup/CEKXApp.h"

#include <cstdlib>
#include <new>

#include "app/paint/CCanvasGuards.h"
#include "app/paint/CCanvasInfo.h"
#include "app/startup/CStartupBackbone.h"
#include "framework/core/gResult.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The paper record's texts come from the string table; a text the table lacks keeps the built-in
// wording.
gCString PaperText(int64_t textId)
{
    CAppBase* app = CAppBase::Get();
    if (app && textId >= 0 && textId <= INT32_MAX) {
        gCString text = app->GetString(int32_t(textId), 0);
        if (!text.IsEmpty() && text.At(0) != u'%') return text;
    }
    gSetPaperTextLookup(nullptr);
    gCString fallback = gPaperText(textId);
    gSetPaperTextLookup(PaperText);
    return fallback;
}

// The colour of the empty main window.
constexpr uint32_t kWindowColour = 0xFF3C4650u;

void ReleaseCapture() { platform::NativeWindows::Get().CaptureMouse(false); }

// The window system has no press-and-hold gesture to switch.
void PressAndHold(void*, int32_t) {}

} // namespace

CEKXApp::CEKXApp()
{
    SetCreatorCode(kCreatorCode);
    gSetPaperTextLookup(PaperText);
    gSetReleaseCaptureFunction(ReleaseCapture);
    gSetPressAndHoldFunction(PressAndHold);
}

CEKXApp::~CEKXApp()
{
    backbone.reset();
    gSetPaperTextLookup(nullptr);
    gSetReleaseCaptureFunction(nullptr);
    gSetPressAndHoldFunction(nullptr);
}

int32_t CEKXApp::Initialise() { return CAppBase::Initialise(); }

int32_t CEKXApp::OnStart(gCString commandLine)
{
    auto* root = new CBackdrop();
    if (!root) return kResultNoMemory;
    root->backgroundColour = kWindowColour;
    const int32_t rc = CreateMainWindowAt(root, -1, kPlaceCentreX | kPlaceCentreY | kPlaceSizeFraction | kPlaceResizable,
                                          kPlaceOpen, kPlaceOpen, 0.8f, 0.8f, gCString(u"Tintora 2"), true);
    if (rc) return rc;
    CWindowBase* main = GetMainWindow();
    if (!main) return kResultGenericFailure;
    gSetBackdropTarget(main->root);
    backbone.reset(new CStartupBackbone());
    if (!backbone) return kResultNoMemory;
    if (int32_t start = backbone->Initialise(main->root, kStartWidth, kStartHeight)) return start;
    // System keys keep their window-system meaning (Alt+F4 closes) until the backdrop handles them.
    SetModeFlag();
    return kResultSuccess;
}

int32_t CEKXApp::OnStop()
{
    // Tests read what the painting holds at the end of a run from a small report.
    if (const char* report = std::getenv("TINTORA_TEST_REPORT"); report && *report && backbone)
        (void)backbone->WriteReport(report);
    return kResultSuccess;
}
