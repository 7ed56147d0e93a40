/*
 * Covers the main window's title, opening the manual, the support page and the getting-started
 * document on the desktop, and the stencil commands the stencil manager and picker call back into.
 * Every opener reports its own failure through ShowFatalMessage and still answers success to its
 * caller. The stencil adders pass their work to the stencil manager and send a new stencil to the
 * backbone for recording, except one dragged out of the picker (position -2, -2), which is
 * recorded when dropped. ApplyToAllStencils walks the stencils through backdrop queries with
 * drawing suspended.
 */
#include "app/ui/backdrop/CEKXBackdrop.h"

#include <algorithm>
#include <string_view>

#include "app/document/CUndoStencil.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/backdrop/CTZ2About.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/stencils/gStencilSource.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gPlainFileName.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/core/gWebAddress.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// The window title when the text table gives no usable title.
constexpr const char16_t* kProductName = u"Tintora";
// The last manual candidate, relative to the program folder.
constexpr const char16_t* kFallbackManual = u"Resources:Tintora 2 Manual.pdf";

// A path below the program folder: relative, and no component climbs out.
bool IsPathBelowProgram(const gCString& text)
{
    const std::u16string_view view = text.View();
    if (view.empty() || gIsMissingText(text)) return false;
    if (view.front() == u'/' || view.front() == u'\\' || view.front() == u':') return false;
    size_t start = 0;
    // `<=` lets the last component, even an empty one after a trailing separator, be checked. With
    // no separator left, find_first_of gives npos, min clamps it to the size, and start becomes
    // size + 1, which ends the loop. For example, "Help/../x" stops at "..", while
    // "Docs:Guide.pdf" passes as "Docs" and "Guide.pdf".
    while (start <= view.size()) {
        const size_t end = std::min(view.find_first_of(u":/\\", start), view.size());
        const std::u16string_view component = view.substr(start, end - start);
        if (component == u"..") return false;
        for (char16_t unit : component)
            if (unit < 0x20 || unit == 0x7F) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

int32_t CEKXBackdrop::UpdateTitle()
{
    CProjectInfo* record = nullptr;
    (void)QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&record));
    // A document record means the title is the splash title text followed by " - " and the
    // record's name. Without one, it is the product name text alone.
    gCString title = AppText(record ? kTextSplashTitle : kTextProductName);
    if (title.IsEmpty() || gIsMissingText(title)) title = gCString(kProductName);
    if (record) {
        (void)title.Append(gCString(u" - "));
        (void)title.Append(record->name);
    }
    if (CWindowBase* window = CAppBase::GetMainWindow()) (void)window->SetTitle(title);
    return kResultSuccess;
}

int32_t CEKXBackdrop::OpenManual()
{
    const gCString name = AppText(kTextManualName);
    gCString plain;
    // The name is joined to folders: anything but a plain file name is refused.
    const bool plainName = !gIsMissingText(name) && gPlainFileName(name, &plain) == kResultSuccess &&
                           plain.View() == name.View();
    gCFolderRef folder;
    const gAboutLanguageFolderSource source = CTZ2About::GetLanguageFolderSource();
    const bool haveFolder = source && source(&folder) == kResultSuccess && folder.Exists();
    // Without both a folder and a plain name, the painter gets the help-not-opened text and no
    // path.
    if (!haveFolder || !plainName) {
        ShowFatalMessage(kResultReadWriteFailed, AppText(kTextHelpNotOpened));
        return kResultSuccess;
    }

    gCFRef inLanguage;
    folder.GetFileRef(name, &inLanguage);
    gCString inResourcesText(u"Resources:");
    (void)inResourcesText.Append(name);
    const gCFRelative inResources(inResourcesText, kPathBaseProgram);
    const gCFRelative fallback(gCString(kFallbackManual), kPathBaseProgram);
    // The search order is the language folder, then "Resources:" plus the name under the program
    // folder, then the fixed fallback. The first file that exists wins.
    const gCFPath* const candidates[] = {&inLanguage, &inResources, &fallback};
    const gCFPath* manual = nullptr;
    for (const gCFPath* candidate : candidates) {
        if (gFileExists(candidate)) {
            manual = candidate;
            break;
        }
    }
    if (!manual) {
        // The report names the fallback's path, the last place searched.
        ShowFatalMessage(kResultReadWriteFailed, fallback.GetFullPath());
        return kResultSuccess;
    }
    if (const int32_t rc = OpenOnDesktop(manual->GetFullPath(), kTextNoOpener))
        ShowFatalMessage(rc, manual->GetFullPath());
    return kResultSuccess;
}

int32_t CEKXBackdrop::OpenSupportPage()
{
    const gCString address = AppText(kTextSupportPage);
    // Where help is (the page's address and the e-mail address) is told whatever kept the page shut.
    const gCString whereHelpIs = AppText(kTextSupportPageFailed);
    // Text that is not a web address is refused as a bad parameter without reaching the desktop
    // opener.
    const int32_t rc = gIsWebAddress(address) ? OpenOnDesktop(address, kTextWebNoOpener, whereHelpIs) : kResultBadParameter;
    if (rc != kResultSuccess) ShowFatalMessage(rc, whereHelpIs);
    return kResultSuccess;
}

int32_t CEKXBackdrop::OpenHelpDocument()
{
    const gCString text = AppText(kTextGettingStartedPath);
    int32_t rc = kResultBadParameter;
    // A refused path skips the opener and is reported the same way as an opener failure.
    if (IsPathBelowProgram(text)) {
        const gCFRelative document(text, kPathBaseProgram);
        rc = OpenOnDesktop(document.GetFullPath(), kTextHelpNoOpener);
    }
    if (rc != kResultSuccess) ShowFatalMessage(rc, AppText(kTextHelpNotOpened));
    return kResultSuccess;
}

CWidget* CEKXBackdrop::AddStencilFromFile(const gCFRef* file, int32_t flag, int32_t x, int32_t y)
{
    gCFile stream;
    gCFRef chosen;
    // A given file opens silently. Otherwise the open dialog asks, with PNG preselected among the
    // read-write image types. Both failures, and a cancel, return null without a report here.
    if (file) {
        if (stream.OpenOrCreate(file, gCFile::kAccessRead) != kResultSuccess) return nullptr;
    } else {
        gCFTypeList types;
        (void)types.AddTypeGroup(kReadWriteImageTypeBase);
        types.AddTypes({kFileTypeAllReadWriteImages, kFileTypeListEnd});
        (void)types.SelectTypeByName(gCString(u"PNG"));
        if (gOpenFileAskOpen(&stream, &chosen, &types, gCFile::kAccessRead) != kResultSuccess) return nullptr;
    }

    // The limits of the stencils on the canvas, from the picture's header: a picture they refuse is
    // told with its sides and its file, and never decoded. (A header that cannot be read is the
    // decode's failure below.)
    const gCString path = (file ? *file : chosen).GetFullPath();
    int32_t w = 0, h = 0;
    // Only a header that reads can refuse the picture. If the size cannot be read, the decode
    // below gets to fail instead.
    if (gReadImageSize(&stream, &w, &h) == kResultSuccess && stencilManager.RefusePicture(w, h, path)) return nullptr;

    auto* image = new CImage8;
    // Read with its alpha: a transparent background is no stencil.
    if (int32_t rc = gLoadStencilSource(&stream, image)) {
        // The image is deleted here only on a failed load. Otherwise it goes to the stencil
        // manager.
        delete image;
        ShowPictureNotUsed(rc, kTextImageUnusable, path);
        return nullptr;
    }
    CWidget* stencil = stencilManager.AddStencil(image, CTZ3FrisketManager::eStencilKind::kImage, flag, x, y);
    // One dragged out of the picker is recorded when it is dropped.
    const bool dragged = x == -2 && y == -2;
    // Recording also needs the stencil to be a CUndoStencil. Any other widget is returned
    // unrecorded.
    if (stencil && !dragged) {
        if (auto* undo = dynamic_cast<CUndoStencil*>(stencil))
            (void)SendToBackbone(kMsgRecordStencilAdded, this, gMessageValue(undo));
    }
    return stencil;
}

CTZ3ChoiceMenus* CEKXBackdrop::GetStencilMenus() { return popupManager; }

CTZ2ValuePrompt* CEKXBackdrop::GetStencilPrompt() { return stringPrompt; }

void CEKXBackdrop::GetStencilCovers(gCArray<gCRect>& covers)
{
    // Covers are appended in root coordinates, and the array is not cleared first. Panes with no
    // root, or a hidden root, add nothing.
    for (int32_t i = 0; i < allPanes.Count(); ++i) {
        const CTZ2Pane* pane = allPanes.GetAt(i);
        CWidget* paneRoot = pane ? pane->root : nullptr;
        if (!paneRoot || !paneRoot->IsShown()) continue;
        gCRect frame{0, 0, paneRoot->GetWidth(), paneRoot->GetHeight()};
        paneRoot->LocalToRootRect(frame);
        (void)covers.Add(frame);
    }
}

CWidget* CEKXBackdrop::AddStencil(int32_t x, int32_t y)
{
    // A ruler needs no picture: null image, ruler kind, flag 1.
    CWidget* stencil = stencilManager.AddStencil(nullptr, CTZ3FrisketManager::eStencilKind::kRuler, 1, x, y);
    // One dragged out of the picker is recorded when it is dropped.
    if (x == -2 && y == -2) return stencil;
    if (auto* undo = dynamic_cast<CUndoStencil*>(stencil))
        (void)SendToBackbone(kMsgRecordStencilAdded, this, gMessageValue(undo));
    return stencil;
}

int32_t CEKXBackdrop::ApplyToAllStencils(int32_t shown)
{
    (void)SendToBackbone(kMsgRecordStencils, this, 0);
    int32_t count = 0;
    (void)QueryBackdrop(kMsgStencilCount, this, gMessageValue(&count));
    gCUpdateSuspender suspend(this);
    for (int32_t index = 0; index < count; ++index) {
        StencilQuery query;
        query.key = index;
        if (QueryBackdrop(kMsgStencilAtIndex, this, gMessageValue(&query)) != kResultSuccess || !query.stencil) {
            // The first index with no stencil ends the walk: the stencils before it keep their new
            // state, and no flush is made.
            suspend.Release();
            return kResultSuccess;
        }
        query.stencil->SetShown(shown, 0);
    }
    suspend.Release();
    // Drawing was suspended for the whole walk, so the changed stencils are drawn together in this
    // one flush.
    Flush();
    return kResultSuccess;
}
