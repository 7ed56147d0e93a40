/*
 * Builds platform file dialog requests from a starting path and an optional type list, then runs
 * them modally while a pump keeps the program's windows served. Each answer is mapped to the
 * framework's result codes. The open and save wrappers then update the path and the type list's
 * selection. gCFileDialogTitle swaps a scoped title in and restores the previous one on exit. The
 * gOpenFile helpers ask for a path only when none is set, then open the file.
 */
#include "framework/shell/gCFileDlg.h"

#include <vector>

#include "framework/core/gNativePath.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/FileDialogs.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CModalPump.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/gCAppGuards.h"

using platform::FileDialogAnswer;
using platform::FileDialogRequest;
using platform::FileFilter;

namespace {

// Dialog failures, as the dialogs number them.
enum eDialogError : int32_t {
    kDlgStructSize = 1,
    kDlgInitialization = 2,
    kDlgNoTemplate = 3,
    kDlgNoInstance = 4,
    kDlgLoadStringFailure = 5,
    kDlgLockResourceFailure = 8,
    kDlgMemAllocFailure = 9,
    kDlgMemLockFailure = 10,
    kDlgNoHook = 11,
    kDlgDialogFailure = 0xFFFF,
};

// Four failures count as the dialog not being created; every other code, including unknown ones,
// reads as file not found.
int32_t OpenFailure(int32_t error)
{
    switch (error) {
    case kDlgInitialization:
    case kDlgMemAllocFailure:
    case kDlgMemLockFailure:
    case kDlgDialogFailure:
        return kResultCreateFailed;
    default:
        return kResultFileNotFound;
    }
}

int32_t SaveFailure(int32_t error)
{
    if (error == kDlgInitialization) return kResultCreateFailed;
    if (error == kDlgNoTemplate || error == kDlgNoInstance || error == kDlgNoHook) return kResultBadParameter;
    // Codes 5 through 8 inclusive, not only the two named ones, map to resource not found.
    if (error >= kDlgLoadStringFailure && error <= kDlgLockResourceFailure) return kResultResourceNotFound;
    if (error == kDlgMemAllocFailure || error == kDlgMemLockFailure) return kResultNoMemory;
    return kResultGenericFailure;
}

// The filter text of a list as the platform's entries: pairs of name and pattern up to the closing 0.
std::vector<FileFilter> FiltersOf(const gCFTypeList& types)
{
    // The buffer starts zero-filled, so even a list that writes nothing ends in 0 and gives no
    // filters.
    std::vector<char16_t> text(size_t(kFileDialogFilterUnits), u'\0');
    // A list too long for the buffer offers the entries that fit: they are properly ended.
    (void)types.BuildFilter(text.data(), kFileDialogFilterUnits);
    std::vector<FileFilter> filters;
    size_t at = 0;
    // Reads up to the next 0 and steps past it. For "Text", 0, "*.txt", 0, 0 the loop yields one
    // filter, Text with *.txt, and stops at the empty name.
    auto next = [&text, &at]() {
        const size_t start = at;
        while (at < text.size() && text[at] != u'\0') ++at;
        gCString piece;
        (void)piece.SetUnits(text.data() + start, int32_t(at - start));
        if (at < text.size()) ++at;
        return piece.ToUtf8();
    };
    while (at < text.size() && text[at] != u'\0') {
        FileFilter filter;
        filter.name = next();
        filter.pattern = next();
        filters.push_back(std::move(filter));
    }
    return filters;
}

gCString gScopedTitle; // UI thread: the title a gCFileDialogTitle gives, empty when none lives

// The title in the user's language: the scoped one, else the string table's; empty (the dialog
// program's own) when the table has none.
std::string DialogTitle(FileDialogRequest::Kind kind)
{
    if (!gScopedTitle.IsEmpty()) return gScopedTitle.ToUtf8();
    CAppBase* app = CAppBase::Get();
    if (!app) return std::string();
    // The kind picks the save or open title id; a missing or empty entry gives an empty title.
    const gCString text = app->GetString(int32_t(uint32_t(kind == FileDialogRequest::kSave ? kTextSaveDialogTitle : kTextOpenDialogTitle)), 0);
    return text.IsEmpty() || gIsMissingText(text) ? std::string() : text.ToUtf8();
}

// The parts of a request both dialogs share: owner, starting file or folder, filter and its index.
FileDialogRequest MakeRequest(FileDialogRequest::Kind kind, const gCString& text, const gCFTypeList* types)
{
    FileDialogRequest request;
    request.kind = kind;
    request.title = DialogTitle(kind);
    // An owner is set only when the main window is a CWinWindow.
    if (auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow())) request.owner = main->NativeHandle();
    if (!text.IsEmpty()) {
        // A text without a file title names a folder: the dialog starts there.
        const gCFRef ref(text);
        if (!ref.GetTitle().IsEmpty()) request.initialFile = gNativePath(text);
        else request.initialFolder = gNativePath(text);
    }
    if (types) {
        request.filters = FiltersOf(*types);
        // The platform numbers filters from 1, hence the +1. An open request without types offers
        // only all files; a save request gets no filter.
        request.filterIndex = types->GetPositionOfType(types->selectedType) + 1;
    } else if (kind == FileDialogRequest::kOpen) {
        request.filters.push_back(FileFilter{gFileTypeDisplayName(kFileTypeAllFiles).ToUtf8(), "*.*"});
    }
    return request;
}

// The dialog, with the program's windows repainting behind it and their input blocked until it closes.
FileDialogAnswer RunModal(FileDialogRequest& request)
{
    CModalPump pump;
    // The callback holds the local pump by reference and steps it while the dialog runs.
    request.whileOpen = [&pump] { pump.Step(); };
    return platform::FileDialogs::Get().Run(request);
}

} // namespace

gCFileDialogTitle::gCFileDialogTitle(const gCString& title) : previous_(gScopedTitle)
{
    // A missing title leaves the current scoped title in place, but the destructor still restores
    // previous_, so nested titles unwind in order.
    if (gIsMissingText(title)) return;
    (void)gScopedTitle.Assign(title);
}

gCFileDialogTitle::~gCFileDialogTitle() { (void)gScopedTitle.Assign(previous_); }

int32_t gRunOpenDialog(gCString* path, gCFTypeList* types)
{
    // The cursor guard hides every cursor, then the system guard shows the pointer. They are
    // destroyed in reverse order: the system pointer is hidden again if it was hidden, then the
    // first guard's saved state returns.
    gCCursorGuard cursorGuard;
    gCSystemCursorGuard systemCursorGuard;
    FileDialogRequest request = MakeRequest(FileDialogRequest::kOpen, *path, types);
    const FileDialogAnswer answer = RunModal(request);
    // Cancelling is its own result; any other outcome that is not a choice maps through
    // OpenFailure.
    if (answer.outcome == FileDialogAnswer::kCancelled) return kResultDialogCancelled;
    if (answer.outcome != FileDialogAnswer::kChosen) return OpenFailure(answer.error);
    *path = gCString::FromUtf8(answer.path);
    // The filter index goes back to 0-based to pick the chosen type.
    if (types) (void)types->SetSelectedType(types->GetTypeIdAt(answer.filterIndex - 1));
    return kResultSuccess;
}

int32_t gAskOpenFile(gCFPath* path, gCFTypeList* types)
{
    gCString text = path->FullPath();
    if (int32_t rc = gRunOpenDialog(&text, types)) return rc;
    // An empty answer, or a text that does not parse to a set path, counts as a bad parameter.
    if (text.IsEmpty()) return kResultBadParameter;
    if (path->SetPathString(text) != kResultSuccess || !path->IsSet()) return kResultBadParameter;
    return kResultSuccess;
}

int32_t gCFileDlg::RunSaveDialog(gCFPath* path, gCFTypeList* types)
{
    gCCursorGuard cursorGuard;
    gCSystemCursorGuard systemCursorGuard;
    FileDialogRequest request = MakeRequest(FileDialogRequest::kSave, path->FullPath(), types);
    if (types) {
        gCString extension = types->GetExtensionAt(request.filterIndex - 1, true);
        while (!extension.IsEmpty() && extension.At(0) == u'.') extension.Delete(0, 1);
        request.defaultExtension = extension.ToUtf8();
    }
    const FileDialogAnswer answer = RunModal(request);
    if (answer.outcome == FileDialogAnswer::kCancelled) return kResultDialogCancelled;
    if (answer.outcome != FileDialogAnswer::kChosen) return SaveFailure(answer.error);

    gCString text = gCString::FromUtf8(answer.path);
    if (types) {
        const int32_t index = answer.filterIndex;
        if (answer.extensionOffset == 0) {
            // A name typed with a final '.': the entry's extension completes it.
            const bool listed = index >= 1 && index <= types->AllFilesPosition();
            gCString extension = types->GetExtensionAt(listed ? index - 1 : 0, true);
            if (listed && extension.IsEmpty()) extension = types->GetExtensionAt(0, true);
            extension.MakeLower();
            if (text.Append(extension) != kResultSuccess) return kResultNoMemory;
            if (listed) (void)types->SetSelectedType(types->GetTypeIdAt(index - 1));
        }
        // The type code follows the chosen filter even when no extension was appended.
        path->SetTypeCode(types->GetTypeCodeAt(index - 1));
    }

    std::string systemFolder;
    if (platform::FileDialogs::Get().SystemFolder(&systemFolder)) {
        const gCString folder = gCString::FromUtf8(systemFolder);
        // A path inside the platform's system folder, compared case-insensitively by prefix, is
        // refused as a read-write failure.
        if (text.Length() >= folder.Length() &&
            gWideCompareNoCase(text.Left(folder.Length()).Text(), folder.Text()) == 0)
            return kResultReadWriteFailed;
    }
    if (int32_t rc = path->SetPathString(text)) return rc;
    return kResultSuccess;
}

int32_t gAskSaveFile(gCFPath* path, gCFTypeList* types)
{
    gCFileDlg dialog;
    if (int32_t rc = dialog.RunSaveDialog(path, types)) return rc;
    // A dialog that succeeds but leaves the path unset still fails.
    return path->IsSet() ? kResultSuccess : kResultBadParameter;
}

int32_t gOpenFileAt(gCFile* file, const gCFPath* path, int32_t access)
{
    if (!path->IsSet()) return kResultBadParameter;
    return file->Open(path, access);
}

int32_t gOpenFileAtChecked(gCFile* file, const gCFPath* path, int32_t access) { return gOpenFileAt(file, path, access); }

namespace {

// Asks for the path when it is not set, then opens the file, creating it for writing.
template <class Ask>
int32_t OpenAsking(gCFile* file, gCFPath* path, gCFTypeList* types, int32_t access, Ask ask)
{
    // The path is checked again after asking, because an ask can succeed without setting it.
    if (!path->IsSet()) {
        if (int32_t rc = ask(path, types)) return rc;
    }
    if (!path->IsSet()) return kResultBadParameter;
    return file->OpenOrCreate(path, access);
}

} // namespace

int32_t gOpenFileAskOpen(gCFile* file, gCFPath* path, gCFTypeList* types, int32_t access)
{
    // Open asks through the open dialog and save through the save dialog; both then open or create
    // the file.
    return OpenAsking(file, path, types, access, gAskOpenFile);
}

int32_t gOpenFileAskSave(gCFile* file, gCFPath* path, gCFTypeList* types, int32_t access)
{
    return OpenAsking(file, path, types, access, gAskSaveFile);
}
