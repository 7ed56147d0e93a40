/*
 * Connects the framework's path objects and result codes to platform::Shell. Each path is turned
 * into its native form with gNativePath, or with NativeOf for path objects, before it is handed to
 * the shell. Shell open results are translated by MapOpenResult. gListFolder and gResolveShortcut
 * create gCFRef and gCFolderRef objects on the heap and hand them to the caller. The relative
 * helpers build paths from the program folder or the support folder.
 */
#include "framework/core/gFileSystem.h"

#include <string>

#include "framework/core/gCFile.h"
#include "framework/core/gNativePath.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileHandles.h"
#include "framework/platform/Shell.h"

namespace {

platform::Shell& TheShell() { return platform::Shell::Get(); }

// The file system's form of a path object's full path; empty when unset.
std::string NativeOf(const gCBasePath* path)
{
    // A null path or an empty full path gives an empty string, and gFileExists, gFolderExists and
    // gCreateFolderPath treat that as failure before the shell is asked.
    if (!path) return std::string();
    const gCString full = path->GetFullPath();
    if (full.IsEmpty()) return std::string();
    return gNativePath(full);
}

int32_t MapOpenResult(int32_t result)
{
    // Any code not listed here, success included, maps to kResultSuccess, so only the named shell
    // failures reach the caller as errors.
    switch (result) {
    case platform::Shell::kOpenFileNotFound:
    case platform::Shell::kOpenPathNotFound:
        return kResultFileNotFound;
    case platform::Shell::kOpenAccessDenied:
    case 26: // sharing violation
    case 27: // incomplete association
    case platform::Shell::kOpenNoAssociation:
    case platform::Shell::kOpenOpenerFailed: // no program for the type, or that program failed
        return kResultBadParameter;
    case platform::Shell::kOpenNoMemory:
        return kResultNoMemory;
    case platform::Shell::kOpenBadFormat:
        return kResultDamaged;
    default:
        return kResultSuccess;
    }
}

// Turns the ':' separators of a relative folder text into backslashes before it is joined to a
// base folder: "Resources:Fonts" becomes "Resources\Fonts".
void ReplaceColons(gCString& text) { text.ReplaceChar(u':', u'\\'); }

} // namespace

// ---- opening ------------------------------------------------------------------------------------------

int32_t gMapOpenResult(int32_t result) { return MapOpenResult(result); }

int32_t gShellExecute(gCString file, gCString params)
{
    const std::string text = file.ToUtf8();
    // A web address goes as it is; anything else names a file or program on disk.
    const std::string target = platform::LinuxShell::LooksLikeAddress(text) ? text : gNativePath(file);
    // An empty file gives kResultFileNotFound without calling the shell.
    if (file.IsEmpty()) return kResultFileNotFound;
    return MapOpenResult(TheShell().Open(target, params.ToUtf8()));
}

int32_t gStartProgram(gCString program, gCString params)
{
    if (program.IsEmpty()) return kResultFileNotFound;
    return MapOpenResult(TheShell().StartProgram(gNativePath(program), params.ToUtf8()));
}

int32_t gShellOpen(gCString target) { return gShellExecute(target, gCString()); }

bool gShellHasOpener() { return TheShell().HasOpener(); }

// ---- existence, deletion, creation --------------------------------------------------------------------

bool gFileExists(const gCBasePath* path)
{
    const std::string native = NativeOf(path);
    // The && stops an empty native path from reaching PathExists.
    return !native.empty() && TheShell().PathExists(native);
}

bool gReadFileStatus(const gCString& path, gFileStatus* out)
{
    // Gives false for a null out; otherwise the platform call fills the modification time and
    // size.
    return out && platform::RegularFileStatus(gNativePath(path), &out->modified, &out->size);
}

bool gFolderExists(const gCBasePath* path)
{
    const std::string native = NativeOf(path);
    return !native.empty() && TheShell().FolderExists(native);
}

int32_t gDeleteFile(gCString text)
{
    // An empty text returns the same code as a deletion the shell refused.
    if (text.IsEmpty()) return kResultReadWriteFailed;
    return TheShell().DeleteFile(gNativePath(text)) ? kResultSuccess : kResultReadWriteFailed;
}

int32_t gDeletePath(const gCBasePath* path)
{
    return gDeleteFile(path ? path->GetFullPath() : gCString());
}

int32_t gCreateFolderPath(const gCBasePath* path)
{
    // An existing folder counts as success without calling MakeFolderPath.
    if (gFolderExists(path)) return kResultSuccess;
    const std::string native = NativeOf(path);
    if (native.empty()) return kResultReadWriteFailed;
    return TheShell().MakeFolderPath(native) ? kResultSuccess : kResultReadWriteFailed;
}

// ---- special folders ----------------------------------------------------------------------------------

int32_t gGetDocumentsFolder(gCFolderRef* out)
{
    std::string folder;
    // On failure out is left as it was; the result of SetFolder is ignored, so success is reported
    // once the shell has given a folder.
    if (!TheShell().DocumentsFolder(&folder)) return kResultCreateFailed;
    (void)out->SetFolder(gCString::FromUtf8(folder));
    return kResultSuccess;
}

int32_t gGetAppDataFolder(gCFolderRef* out)
{
    std::string folder;
    if (!TheShell().AppDataFolder(&folder)) return kResultCreateFailed;
    (void)out->SetFolder(gCString::FromUtf8(folder));
    return kResultSuccess;
}

int32_t gGetUserDataFolder(gCFolderRef* out) { return gGetAppDataFolder(out); }

// ---- shortcuts and listings ---------------------------------------------------------------------------

bool gIsShortcut(gCString name)
{
    // Compares the last four UTF-16 units exactly, so the case must match: "a.lnk" is a shortcut
    // and "a.LNK" is not. Names shorter than four units never are.
    return name.Length() >= 4 && name.View().substr(size_t(name.Length() - 4)) == u".lnk";
}

int32_t gResolveShortcut(gCString linkPath, gCFRef** fileOut, gCFolderRef** folderOut)
{
    *fileOut = nullptr;
    *folderOut = nullptr;
    // Both outputs were cleared above, so on every failure the caller sees two nulls. On success
    // exactly one of them is set, and the caller owns it.
    if (linkPath.IsEmpty()) return kResultGenericFailure;
    std::string target;
    bool isFolder = false;
    if (!TheShell().ResolveShortcut(gNativePath(linkPath), &target, &isFolder)) return kResultGenericFailure;
    const gCString text = gCString::FromUtf8(target);
    if (isFolder) {
        auto* folder = new gCFolderRef();
        if (!folder) return kResultNoMemory;
        (void)folder->SetFolder(text);
        *folderOut = folder;
    } else {
        auto* file = new gCFRef();
        if (!file) return kResultNoMemory;
        (void)file->SetPathString(text);
        *fileOut = file;
    }
    return kResultSuccess;
}

namespace {

template <class T>
int32_t Append(gCArray<T*>* list, T* item)
{
    // A null list means the caller does not want this kind of entry, so the item is deleted and
    // the call still succeeds. On success the list takes ownership; a failed Add deletes the item
    // and returns kResultNoMemory.
    if (!list) {
        delete item;
        return kResultSuccess;
    }
    if (list->Add(item) != kResultSuccess) {
        delete item;
        return kResultNoMemory;
    }
    return kResultSuccess;
}

} // namespace

int32_t gListFolder(const gCFolderRef* folder, gCArray<gCFRef*>* files, gCArray<gCFolderRef*>* folders)
{
    if (!folder || !folder->IsSet()) return kResultReadWriteFailed;
    const gCString folderText = folder->GetFullPath();
    std::vector<platform::Shell::Entry> entries;
    if (!TheShell().ListFolder(gNativePath(folderText), &entries)) return kResultReadWriteFailed;

    for (const platform::Shell::Entry& entry : entries) {
        const gCString name = gCString::FromUtf8(entry.name);
        gCString path = folderText + name;
        // A joined path shorter than the sum of the two lengths is taken to mean the concatenation
        // ran out of memory. Items appended before such an early return stay in the lists.
        if (path.Length() != folderText.Length() + name.Length()) return kResultNoMemory;

        // Links, and files whose names end in ".lnk", are resolved, and the kind of the target
        // decides which list gets it. Only kResultNoMemory ends the listing; any other resolve
        // failure skips the entry.
        if (entry.link || (!entry.folder && gIsShortcut(name))) {
            gCFRef* file = nullptr;
            gCFolderRef* sub = nullptr;
            const int32_t code = gResolveShortcut(path, &file, &sub);
            if (code == kResultNoMemory) return code;
            if (code != kResultSuccess) continue; // an unresolvable shortcut is skipped
            if (int32_t rc = file ? Append(files, file) : Append(folders, sub)) return rc;
        } else if (entry.folder) {
            // No object is created for a kind the caller passed no list for.
            if (!folders) continue;
            auto* sub = new gCFolderRef();
            if (!sub) return kResultNoMemory;
            (void)sub->SetFolder(path);
            if (int32_t rc = Append(folders, sub)) return rc;
        } else {
            if (!files) continue;
            auto* file = new gCFRef();
            if (!file) return kResultNoMemory;
            (void)file->SetPathString(path);
            if (int32_t rc = Append(files, file)) return rc;
        }
    }
    return kResultSuccess;
}

// ---- relative files -----------------------------------------------------------------------------------

int32_t gOpenRelativeFile(gCFile* file, gCString text, int32_t access, int32_t base)
{
    const gCFRelative relative(text, base);
    // An unset relative path is rejected before the file is opened.
    if (!relative.IsSet()) return kResultBadParameter;
    return file->Open(&relative, access);
}

bool gRelativeFileExists(gCString text, int32_t base)
{
    const gCFRelative relative(text, base);
    if (!relative.IsSet()) return false;
    // A folder opens for reading here but is no file.
    if (gFolderExists(&relative)) return false;
    gCFile file;
    // Only the open result decides the answer; the result of Close is ignored.
    const bool opened = file.Open(&relative, gCFile::kAccessRead) == kResultSuccess;
    (void)file.Close();
    return opened;
}

// ---- relative folders ---------------------------------------------------------------------------------

bool gRelativeFolderExists(gCString text, int32_t base)
{
    ReplaceColons(text);
    gCString full;
    // Every base other than kPathBaseProgram resolves against the support folder.
    if ((base != kPathBaseProgram ? gGetSupportFolderText(&full) : gGetProgramFolderText(&full)) != kResultSuccess)
        return false;
    const int32_t expected = full.Length() + text.Length();
    // The length check catches an Append that stopped short, so a partly joined path is never
    // asked about.
    if (full.Append(text) != kResultSuccess || full.Length() != expected || full.IsEmpty()) return false;
    return TheShell().FolderExists(gNativePath(full));
}

int32_t gCreateRelativeFolder(gCString text, int32_t base)
{
    // The result of SetRelative is ignored; gCreateFolderPath returns success at once for a folder
    // that already exists.
    ReplaceColons(text);
    gCFolderRef folder;
    (void)folder.SetRelative(text, base);
    return gCreateFolderPath(&folder);
}
