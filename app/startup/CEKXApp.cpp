#include "app/startup/CEKXApp.h"

#include <cstdio>
#include <cstdlib>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CCanvasGuards.h"
#include "app/paint/CCanvasInfo.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/document/gUserSupportFolder.h"
#include "app/startup/gRestartPainting.h"
#include "app/startup/gStartupTexts.h"
#include "app/startup/gTestReport.h"
#include "app/ui/panes/CPaneMessageBoxes.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/update/CUpdateWindowNotices.h"
#include "framework/core/gCFile.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/gCTablet.h"
#include "framework/shell/CWidgetMapProbe.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/text/gCFont.h"

namespace {

// The folders of the support folder below the user's application-data folder.
constexpr const char16_t* kMakerFolder = u"Quillmoor Labs";
constexpr const char16_t* kProductFolder = u"Tintora 2";
// The font of the text-support file.
constexpr const char16_t* kTextSupportFont = u"VO2_Vazid";
constexpr const char16_t* kTextSupportFile = u"TextSupport.grf";
constexpr const char16_t* kSystemStringFile = u"system.gsf";
// The string file whose texts complete the table (the version and build texts).
constexpr const char16_t* kVersionStringFile = u"version.gsf";

// The paper record's texts come from the string table; a text the table lacks keeps the built-in
// wording.
gCString PaperText(int64_t textId)
{
    CAppBase* app = CAppBase::Get();
    if (app && textId >= 0 && textId <= INT32_MAX) {
        gCString text = app->GetString(int32_t(textId), 0);
        if (!text.IsEmpty() && !gIsMissingText(text)) return text;
    }
    gSetPaperTextLookup(nullptr);
    gCString fallback = gPaperText(textId);
    gSetPaperTextLookup(PaperText);
    return fallback;
}

void ReleaseCapture() { platform::NativeWindows::Get().CaptureMouse(false); }

// The window system has no press-and-hold gesture to switch.
void PressAndHold(void*, int32_t) {}

// "Resources:" followed by a name, relative to the program folder.
gCString InResources(const gCString& name)
{
    gCString path(u"Resources:");
    (void)path.Append(name);
    return path;
}

// The per-language copy of a file when the current language's folder holds it, else the Resources
// folder's copy when that exists; false (out untouched) when neither exists. While no language is set
// only the Resources folder counts: a bare name would resolve against whatever folder the program was
// started in.
bool FindLanguageFile(const gCString& name, gCFRef* out)
{
    gCFolderRef folder;
    if (GetLanguageFolder(&folder) == kResultSuccess && folder.IsSet()) {
        gCFRef file;
        folder.GetFileRef(name, &file);
        if (file.Exists()) {
            *out = file;
            return true;
        }
    }
    gCFRelative inResources(InResources(name), kPathBaseProgram);
    if (!inResources.Exists()) return false;
    *out = gCFRef(inResources.GetFullPath());
    return true;
}

// The panes place text per language; they ask the running application.
int64_t InterfaceLanguage()
{
    const CEKXApp* app = CEKXApp::Get();
    return app ? app->GetLanguageStringId() : kTextLanguageEnglish;
}

} // namespace

int32_t GetSupportFolder(gCFolderRef* folder)
{
    if (!folder) return kResultBadParameter;
    if (gGetUserDataFolder(folder) != kResultSuccess) return kResultCreateFailed;
    if (folder->AppendFolder(gCString(kMakerFolder)) != kResultSuccess) return kResultCreateFailed;
    if (folder->AppendFolder(gCString(kProductFolder)) != kResultSuccess) return kResultCreateFailed;
    if (folder->Exists()) return kResultSuccess;
    return folder->Create() == kResultSuccess ? kResultSuccess : kResultCreateFailed;
}

CEKXApp::CEKXApp()
{
    SetCreatorCode(kApplicationCode);
    resourceFolderName = gCString(u"Resources");
    gSetPaperTextLookup(PaperText);
    gSetReleaseCaptureFunction(ReleaseCapture);
    gSetPressAndHoldFunction(PressAndHold);
    gSetInterfaceLanguageSource(InterfaceLanguage);
    // The paper lists and the size presets find the user's folders where the rest of the program does.
    gSetUserSupportFolderSource(::GetSupportFolder);
}

CEKXApp::~CEKXApp()
{
    RemovePaneBoxes();
    if (backbone && gGetBackboneTarget() == backbone.get()) gSetBackboneTarget(nullptr);
    backbone.reset();
    for (int32_t i = 0; i < languageFolders.Count(); ++i) delete languageFolders[i];
    languageFolders.Release();
    languageCode.Free();
    gSetPaperTextLookup(nullptr);
    gSetReleaseCaptureFunction(nullptr);
    gSetPressAndHoldFunction(nullptr);
    gSetInterfaceLanguageSource(nullptr);
    gSetUserSupportFolderSource(nullptr);
}

CEKXApp* CEKXApp::Get() { return dynamic_cast<CEKXApp*>(CAppBase::Get()); }

int32_t CEKXApp::Initialise()
{
    if (ChooseLanguage() != kResultSuccess) return kResultCreateFailed;
    if (int32_t rc = CAppBase::Initialise()) return rc;

    // The text-support font.
    gCFRef textSupport;
    if (FindLanguageFile(gCString(kTextSupportFile), &textSupport)) {
        gCFile file;
        if (int32_t rc = file.OpenOrCreate(&textSupport, gCFile::kAccessRead)) return rc;
        if (int32_t rc = gCFont::CreateByName(gCString(kTextSupportFont), &file, nullptr)) return rc;
    }

    // The second font, in the file that text 4054 names.
    const gCString secondFont = GetString(gStartupTextId(kTextSecondFontFile), 0);
    if (!secondFont.IsEmpty() && !gIsMissingText(secondFont)) {
        gCFRelative path(InResources(secondFont), kPathBaseProgram);
        if (path.Exists()) {
            gCFile file;
            if (int32_t rc = file.Open(&path, gCFile::kAccessRead)) return rc;
            if (int32_t rc = gCFont::CreateByID(kSecondFontId, &file, nullptr)) return rc;
        }
    }

    // The version texts complete the table without replacing what the system file says.
    const gCString version = InResources(gCString(kVersionStringFile));
    if (!gCFRelative(version, kPathBaseProgram).Exists()) return kResultResourceNotFound;
    if (int32_t rc = stringTable.MergeFile(version, 0)) return rc;

    // The system string file of the language, read over the table.
    gCFRef strings;
    if (!FindLanguageFile(gCString(kSystemStringFile), &strings)) return kResultResourceNotFound;
    {
        gCFile file;
        if (file.OpenOrCreate(&strings, gCFile::kAccessRead) != kResultSuccess || !file.IsOpen())
            return kResultResourceNotFound;
        if (int32_t rc = stringTable.ReadFromStream(&file, 1)) return rc;
    }

    if (CTextList* languages = CTextList::Acquire(kLanguageListId, nullptr, nullptr))
        (void)FillLanguageList(languages);
    if (CTextList* help = CTextList::Acquire(kHelpMenuId, nullptr, nullptr)) (void)FillHelpLanguageRows(help);
    return kResultSuccess;
}

// Whether the end may go on: asks the backdrop to offer saving a changed painting. False while the
// question is up; a backdrop that cannot ask is reported and the end goes on without saving.
static bool MayEndNow(CEKXApp* app)
{
    // A close request that the quit itself sends comes after the question was settled (answered,
    // given up as failed, or skipped for the end of the session): asking again would show the
    // failure twice or hold up the end of the session.
    if (app->IsQuitting()) return true;
    int32_t modified = 0;
    if (app->QueryBackbone(kMsgDocumentModified, app, gMessageValue(&modified)) != kResultSuccess || !modified)
        return true;
    // Without a backdrop nobody can ask.
    const int32_t asked = gGetBackdropTarget() ? app->SendToBackdrop(kMsgSaveFirst, app, 0) : kResultBadParameter;
    if (asked == kResultSuccess) return false;
    (void)app->ShowErrorMessage(kResultBadParameter, app->GetString(gStartupTextId(kTextPaintingNotSaved), 0));
    return true;
}

int32_t CEKXApp::Quit()
{
    if (!MayEndNow(this)) return kResultSuccess;
    return CAppWin::Quit();
}

int32_t CEKXApp::OnShutdown()
{
    (void)Restore();
    if (!MayEndNow(this)) return kResultSuccess;
    CWindowBase* main = GetMainWindow();
    if (main && main->root) {
        if (auto* backdrop = dynamic_cast<CEKXBackdrop*>(main->root)) (void)backdrop->SavePreferences();
    }
    return kShutdownClose;
}

int32_t CEKXApp::OpenFiles(gCArray<gCString> paths)
{
    int32_t found = -1;
    for (int32_t i = 0; i < paths.Count() && found < 0; ++i) {
        gCFRef file(paths[i]);
        if (gFileExists(&file)) found = i;
    }
    if (found < 0) {
        (void)ShowErrorMessage(kResultBadParameter, GetString(gStartupTextId(kTextFileNotOpened), 0));
        return kResultSuccess;
    }
    CWindowBase* main = GetMainWindow();
    auto* backdrop = main ? dynamic_cast<CEKXBackdrop*>(main->root) : nullptr;
    const gCFRef file(paths[found]);
    const int32_t rc = backdrop ? backdrop->OpenPainting(&file, 0) : kResultBadParameter;
    if (rc != kResultSuccess) (void)ShowErrorMessage(kResultBadParameter, GetString(gStartupTextId(kTextFileNotOpened), 0));
    return kResultSuccess;
}

int32_t CEKXApp::OnIdle()
{
    if (quitRequested) {
        quitRequested = 0;
        (void)Quit();
    }
    if (networkPolling && backbone) {
        if (int32_t rc = backbone->Idle()) return rc;
    }
    // The rest of a canvas render that showed the view first, a piece a tick; the program is not
    // idle until it is done.
    if (CCanvas* canvas = backbone ? backbone->GetCanvas() : nullptr; canvas && canvas->HasPendingRender()) {
        // A drag (a slider, the view) holds the button: its own steps come first.
        if (!IsPrimaryButtonHeld()) (void)canvas->RenderPendingStep();
        if (CWidgetMapProbe* probe = CWidgetMapProbe::Active()) probe->OnBackgroundWork();
    }
    return kResultSuccess;
}

uint32_t CEKXApp::OnNextTickDue()
{
    const CCanvas* canvas = backbone ? backbone->GetCanvas() : nullptr;
    // Pending pieces wait while the button is held (OnIdle): its release wakes the loop.
    const bool piecesDue = canvas && canvas->HasPendingRender() && !IsPrimaryButtonHeld();
    return quitRequested || networkPolling || piecesDue ? 0 : kNoTickDue;
}

int32_t CEKXApp::CreateTabletInput()
{
    const int32_t rc = CAppBase::CreateTabletInput();
    int32_t ink = (GetTabletInput() && gPenUseInk) ? 1 : 0;
    (void)SendToBackbone(kMsgTabletInk, this, gMessageValue(&ink));
    return rc;
}

int32_t CEKXApp::SaveRestartState(int32_t)
{
    // Only a changed painting is kept: an unchanged one is in its file already, and an older restart
    // painting still waiting for the next start is not overwritten by nothing.
    int32_t modified = 0;
    CProjectInfo* document = nullptr;
    (void)QueryBackbone(kMsgDocumentModified, this, gMessageValue(&modified));
    (void)QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&document));
    gCFolderRef support;
    if (modified && document && ::GetSupportFolder(&support) == kResultSuccess) {
        const CRestartOrigin origin{document->name, document->file.IsSet() ? document->file.FullPath() : gCString()};
        CProjectInfo record;
        record.file = gRestartPaintingRef(support);
        record.name = origin.name;
        if (SendToBackbone(kMsgSaveDocument, this, gMessageValue(&record)) == kResultSuccess) {
            if (gWriteRestartOrigin(support, origin) != kResultSuccess) gRemoveRestartPainting(support);
            // The restart painting is no painting of the user's: it stays out of the recent list.
            gCString path = record.file.FullPath();
            (void)SendToBackbone(kMsgRemoveRecentPainting, this, gMessageValue(&path));
        }
    }
    (void)CAppWin::Quit();
    return kResultSuccess;
}

void CEKXApp::TellNoDisplay()
{
    const gCString text = GetString(gStartupTextId(kTextNoDisplay), 0);
    if (text.IsEmpty() || gIsMissingText(text)) {
        CAppWin::TellNoDisplay();
        return;
    }
    std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
}

int32_t CEKXApp::PreTranslateMessage(const platform::Event& message)
{
    const CBackdrop* root = gBackdropOf(GetMainWindow());
    if (!root) return kResultSuccess;
    // A modal pane or a captured widget holds the input.
    const gCArray<CWidget*>& captures = root->captureStack;
    if (captures.Count() > 0 && captures.GetAt(captures.Count() - 1)) return kResultSuccess;
    if (message.message == platform::kMsgPenButton && message.wParam == 1) return SendToBackbone(kMsgInkPenDown, this, 0);
    return kResultSuccess;
}

void CEKXApp::InstallPaneBoxes()
{
    if (paneBoxes || platform::MessageBoxes::Headless()) return;
    // A service put in place by someone else (a test's double) stays.
    platform::MessageBoxes* current = platform::MessageBoxes::Install(nullptr);
    if (current) {
        (void)platform::MessageBoxes::Install(current);
        return;
    }
    paneBoxes = std::make_unique<CPaneMessageBoxes>();
    replacedBoxes = platform::MessageBoxes::Install(paneBoxes.get());
}

void CEKXApp::RemovePaneBoxes()
{
    if (!paneBoxes) return;
    (void)platform::MessageBoxes::Install(replacedBoxes);
    replacedBoxes = nullptr;
    paneBoxes.reset();
}

int32_t CEKXApp::OnStop()
{
    RemovePaneBoxes();
    // Tests read what the painting holds at the end of a run from a small report.
    if (const char* report = std::getenv("TINTORA_TEST_REPORT"); report && *report && backbone) {
        CProjectInfo* record = nullptr;
        (void)QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&record));
        (void)gWriteTestReport(backbone->GetCanvas(), languageCode, record, report);
    }
    return kResultSuccess;
}
