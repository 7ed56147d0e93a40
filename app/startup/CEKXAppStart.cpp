// The start: the command line, the provider texts, the backdrop and the backbone, the splash screen,
// the main window and the first painting.
#include "app/startup/CEKXApp.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/backdrop/CEKXMenuCommands.h"
#include "app/ui/backdrop/CTZ2About.h"
#include "app/ui/update/CUpdateWindowNotices.h"
#include "app/startup/CHeldMessageBoxes.h"
#include "app/startup/gRestartPainting.h"
#include "app/startup/gStartupTexts.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "framework/widgets/splash/CSplashScreen.h"

namespace {

// Resources of the system resource file.
constexpr const char16_t* kBackdropResource = u"Tintora";
constexpr int32_t kSplashWidgetId = 108201;
constexpr int32_t kSplashTextIds[2] = {108202, 108203};
constexpr int32_t kWindowIconId = 130;
// Frame options of the main window: full screen on the work area, resizable when made a window.
constexpr int32_t kMainWindowOptions = kPlaceFullScreen | kPlaceResizable;
// The provider's logo and the box it is fitted into on the splash screen.
constexpr const char16_t* kProviderLogo = u"OEM_LogoIm";
constexpr float kLogoBoxWidth = 155.0f;
constexpr float kLogoBoxHeight = 55.0f;
constexpr int32_t kLogoX = 11;
constexpr int32_t kLogoCentreY = 38;
constexpr const char* kLayerClipboardFormat = "TZ25LayerClipboardFormat";
// How long one sleep of the splash wait lasts.
constexpr uint32_t kSplashSleepMs = 10;

bool EndsWithPaintingExtension(const gCString& text)
{
    // In any case: the desktop offers the program for "X.TZP" as much as for "x.tzp".
    return text.Length() >= 4 && gWideCompareNoCase(text.Text() + (text.Length() - 4), u".tzp") == 0;
}

} // namespace

void CEKXApp::SizeSplashTexts(CWidget* splash, int64_t languageText)
{
    float size = 0.0f;
    if (languageText == kTextLanguageFrench || languageText == kTextLanguageGerman)
        size = 16.0f;
    else if (languageText == kTextLanguageJapanese)
        size = 14.0f;
    if (!splash || size <= 0.0f) return;
    for (int32_t id : kSplashTextIds) {
        if (auto* text = dynamic_cast<CTxWidget*>(splash->FindById(id))) (void)text->SetPointSize(size, 1, 0);
    }
}

// Every failure leaves the splash without a logo.
void CEKXApp::AddProviderLogo(CWidget* splash)
{
    if (!splash) return;
    gCFRelative path(gCString(u"Resources:provider.grf"), kPathBaseProgram);
    gCFile file;
    if (file.Open(&path, gCFile::kAccessRead) != kResultSuccess || !file.IsOpen()) return;
    CImage* logo = CImage::CreateByName(gCString(kProviderLogo), &file, nullptr);
    if (!logo) return;
    const CEKXApp::CLogoPlacement place = CEKXApp::FitLogo(logo->width, logo->height);
    auto* widget = new CImWidget();
    (void)widget->SetSize(place.width, place.height, 0);
    (void)widget->SetX(place.x, 0);
    (void)widget->SetY(place.y, 0);
    if (splash->InsertChild(widget, 0) != kResultSuccess) {
        delete widget;
    } else if (widget->GetImage() && gScaleImage(widget->GetImage(), logo, true) == kResultSuccess) {
        widget->SetShown(1, 0);
        auto* shadow = new CWidgetEffectShadow();
        (void)shadow->SetOffset(gCPoint{2, 2}, 0);
        (void)shadow->SetRadius(5.0f, 0);
        if (shadow->owner) (void)widget->PrepareEffect(shadow, 0);
        shadow->SetOpacityForward(140, 0);
        if (widget->AttachEffectUnder(shadow, 0, 0) != kResultSuccess) delete shadow;
    }
    delete logo;
}

namespace {

// Blocks until at least ms milliseconds passed since start; the difference survives a wrap of the
// millisecond counter.
void WaitSince(uint32_t start, uint32_t ms)
{
    platform::Clock& clock = platform::Clock::Get();
    for (;;) {
        const uint32_t elapsed = clock.Milliseconds() - start;
        if (elapsed >= ms) return;
        clock.Sleep(std::min(kSplashSleepMs, ms - elapsed));
    }
}

} // namespace

CEKXBackdrop* CEKXApp::NewBackdrop() { return new CEKXBackdrop(); }

CEKXBackbone* CEKXApp::NewBackbone() { return new CEKXBackbone(); }

gCString CEKXApp::TrimCommandLine(gCString commandLine)
{
    const gCString blanks(u"\t \n\r");
    commandLine.Trim(blanks);
    commandLine.TrimChar(u'"');
    commandLine.Trim(blanks);
    return commandLine;
}

CEKXApp::CLogoPlacement CEKXApp::FitLogo(int32_t w, int32_t h)
{
    CLogoPlacement place;
    if (w <= 0 || h <= 0) return place;
    const float sx = float(w) / kLogoBoxWidth;
    const float sy = float(h) / kLogoBoxHeight;
    const float s = sy < sx ? sx : sy;
    place.width = int32_t(std::nearbyint(float(w) / s));
    place.height = int32_t(std::nearbyint(float(h) / s));
    place.x = kLogoX;
    place.y = kLogoCentreY - place.height / 2;
    return place;
}

void CEKXApp::TakeUpRestartPainting(const gCFolderRef& support, const CRestartOrigin* origin)
{
    CProjectInfo* document = nullptr;
    (void)QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&document));
    if (document) {
        // Bound to the file it was painted in, never to the restart file: a save goes where the user
        // saved it before (or asks for a name), and nothing is written over that file unasked.
        document->file = origin && !origin->path.IsEmpty() ? gCFRef(origin->path) : gCFRef();
        if (origin) document->name = origin->name;
    }
    gCString path = gRestartPaintingRef(support).FullPath();
    (void)SendToBackbone(kMsgRemoveRecentPainting, this, gMessageValue(&path));
    // The changes it holds are in no file of the user's yet.
    int32_t modified = 1;
    (void)SendToBackbone(kMsgDocumentModified, this, gMessageValue(&modified));
    (void)SendToBackdrop(kMsgRefreshTitle, this, 0);
    gRemoveRestartPainting(support);
}

int32_t CEKXApp::OnStart(gCString commandLine)
{
    commandLine = TrimCommandLine(commandLine);
    // Boxes asked for on the way (a painting that cannot be read among them) wait for the window's
    // own prompt; a start that fails shows them on its way out.
    CHeldMessageBoxes heldBoxes;
    heldBoxes.Begin();
    bool restart = false;
    gCFolderRef support;
    // "-rm", or a plain start that finds the painting a session end left behind, opens that painting.
    const bool plainStart = commandLine.IsEmpty();
    if ((plainStart || commandLine.View() == u"-rm") && ::GetSupportFolder(&support) == kResultSuccess) {
        const gCFRef file = gRestartPaintingRef(support);
        if (!plainStart || file.Exists()) {
            commandLine = file.GetFullPath();
            restart = true;
        }
    }

    (void)LoadProviderTexts();

    // The about pane learns the language from the application without knowing it.
    CTZ2About::SetLanguageCodeSource([] {
        CEKXApp* app = CEKXApp::Get();
        return app ? app->GetLanguageCode() : gCString();
    });
    CTZ2About::SetLanguageFolderSource(&::GetLanguageFolder);
    // The file dialogs name their entries in the interface language.
    gSetFileTypeNameSource([](int32_t type) {
        CEKXApp* app = CEKXApp::Get();
        if (!app) return gCString();
        const int64_t id = type == kFileTypeAllFiles ? kTextAllFiles : type == kFileTypeImageGroup ? kTextImageFormat
                                                                                                   : kTextAllImageFiles;
        const gCString text = app->GetString(gStartupTextId(id), 0);
        return gIsMissingText(text) ? gCString() : text;
    });

    CEKXBackdrop* backdrop = NewBackdrop();
    if (!backdrop) {
        (void)ShowErrorMessage(kResultCreateFailed, gCString(u"Error creating the Backdrop."));
        return kResultCreateFailed;
    }
    // Until the main window takes it, every way out deletes the backdrop, and no target may name it then.
    auto dropBackdrop = [&backdrop] {
        if (gGetBackdropTarget() == backdrop) gSetBackdropTarget(nullptr);
        delete backdrop;
        backdrop = nullptr;
    };
    const gCString backdropName(kBackdropResource);
    if (int32_t rc = backdrop->CreateFromResource(&backdropName, &systemResourceFile, &systemResourceIndex)) {
        (void)ShowErrorMessage(rc, gCString(u"Error getting Tintora Backdrop from resources."));
        dropBackdrop();
        return rc;
    }

    backbone.reset(NewBackbone());
    if (!backbone) {
        dropBackdrop();
        return kResultCreateFailed;
    }
    backbone->SetNetworkPollingFlag(&networkPolling);
    if (!updateNotices) updateNotices = std::make_unique<CUpdateWindowNotices>();
    backbone->GetUpdateClient().SetWindowNotices(updateNotices.get());
    gSetBackboneTarget(backbone.get());
    gSetBackdropTarget(backdrop);
    CEKXMenuCommands::Install([](int32_t menu, int32_t item) {
        return CEKXApp::Get() ? CEKXApp::Get()->SetLanguageFromMenu(menu, item) : 0;
    });

    // The splash screen's content.
    gCFRelative splashFile(gCString(u"Resources:system.grf"), kPathBaseProgram);
    if (!splashFile.Exists()) {
        dropBackdrop();
        return kResultResourceNotFound;
    }
    gCFile file;
    if (int32_t rc = file.Open(&splashFile, gCFile::kAccessRead)) {
        dropBackdrop();
        return rc;
    }
    CImWidget* splashContent = CImWidget::CreateByID(kSplashWidgetId, &file, nullptr);
    if (!splashContent) {
        dropBackdrop();
        return kResultResourceNotFound;
    }
    const gCString title = GetString(gStartupTextId(kTextSplashTitle), 0);
    SizeSplashTexts(splashContent, GetLanguageStringId());
    AddProviderLogo(splashContent);
    // The splash sits in the middle of the screen at its picture's size.
    CWidgetPlacement centred = *splashContent->GetPlacement();
    centred.xcnt = 1;
    centred.ycnt = 1;
    CSplashScreen* splash = CSplashScreen::Create(splashContent, title.GetAscii(), &centred, true, true);
    if (splash)
        (void)splash->Show(true);
    else
        delete splashContent;

    const int32_t made = CreateMainWindowAt(backdrop, kWindowIconId, kMainWindowOptions, kPlaceOpen, kPlaceOpen,
                                            kPlaceOpen, kPlaceOpen, gCString(), true);
    if (made != kResultSuccess) {
        (void)ShowErrorMessage(made, gCString(u"Error creating a new Tintora window."));
        gSetBackdropTarget(nullptr);
        // A window that failed to build its interface has already let go of (and deleted) its root.
        CWindowBase* window = GetMainWindow();
        if (window && window->root == backdrop) window->SetRootWidget(nullptr, false);
        if (splash) (void)splash->Close();
        return made;
    }
    // The splash stays on top of the new main window, also where the window system has no
    // always-on-top windows.
    if (splash) (void)splash->Show(true);
    CWindowBase* main = GetMainWindow();
    if (main) main->SetTouchFlag(1);
    layerClipboardFormat = platform::Clipboard::Get().RegisterFormat(kLayerClipboardFormat);
    // The canvas takes its view once the window has its size.
    if (CCanvas* canvas = backbone->GetCanvas()) (void)canvas->AttachView(nullptr);

    bool opened = false;
    if (EndsWithPaintingExtension(commandLine)) {
        CProjectInfo record;
        record.file = gCFRef(commandLine);
        record.name = record.file.GetBaseName();
        CRestartOrigin origin;
        const bool knownOrigin = restart && gReadRestartOrigin(support, &origin);
        if (knownOrigin) record.name = origin.name;
        int32_t rc = kResultSuccess;
        {
            gCCursorGuard cursors;
            rc = backdrop->SendToBackbone(kMsgOpenDocument, backdrop, gMessageValue(&record));
        }
        // A painting read in part was kept and reported by the backbone (2).
        opened = rc == kResultSuccess || rc == kResultHandled;
        // A restart painting that cannot be read is not worth a message: a new painting follows.
        if (!opened && !restart) CEKXBackdrop::ReportOpenFailure(rc, record.file);
        if (opened && restart) TakeUpRestartPainting(support, knownOrigin ? &origin : nullptr);
    }
    if (!opened) {
        CProjectInfo record(backdrop->GetWidth(), backdrop->GetHeight(),
                            GetString(gStartupTextId(kTextNewPaintingName), 0), gCString(), nullptr);
        record.unit = backdrop->newPaintingUnit;
        (void)SendToBackbone(kMsgNewPainting, this, gMessageValue(&record));
    }

    // The splash stays up a while whatever the machine: the wait starts once the painting is ready.
    WaitSince(platform::Clock::Get().Milliseconds(), SplashMilliseconds());
    if (splash) (void)splash->Close();
    SetModeFlag();
    // From here on a box is the program's own prompt in its window; the held ones come first.
    heldBoxes.End();
    InstallPaneBoxes();
    heldBoxes.ShowHeld();
    return kResultSuccess;
}
