// CTZ3FrisketPicker: the collection folders in the program folder and the user's support folder, and
// what the pane does before it is shown.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/document/gUserSupportFolder.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"

namespace {

// Appends a folder object to the list, or deletes it when the list cannot grow; whether it was added.
bool Append(gCArray<gCFolderRef*>& list, gCFolderRef* folder)
{
    // Ownership passes to the list on success; on failure the folder is deleted, so callers must
    // not touch it after a false result.
    if (list.Add(folder) == kResultSuccess) return true;
    delete folder;
    return false;
}

// The support folder's collection folder; its lookup code (the folder is left unset on failure).
int32_t UserCollectionFolder(gCFolderRef* out) { return CFrisketWidget::GetUserCollectionFolder(out); }

} // namespace

bool CTZ3FrisketPicker::IsAcceptableCollectionName(const gCString& name)
{
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t unit = name.At(i);
        // Rejects both slashes, C0 controls, DEL and the C1 range 0x80 to 0x9F.
        if (unit == u'/' || unit == u'\\' || unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0)) return false;
    }
    // ':' nests collections; no level may climb out of the user's collection folder.
    gCArray<gCString> parts;
    (void)name.Tokenize(parts, u':');
    // For example, "Shapes:Round" passes, while "Shapes:..:x" or "." fails.
    for (const gCString& part : parts)
        if (part.View() == u"." || part.View() == u"..") return false;
    return true;
}

int32_t CTZ3FrisketPicker::OnShowing(int32_t, int32_t, int64_t param)
{
    // With kKeepLists, the lists and the current selection are left untouched.
    if (param == kKeepLists) return 0;
    (void)ResetFolderButtons();
    DeleteAll(folders);
    DeleteAll(extraFolders);
    DeleteAll(items);

    // The recent list is seeded only while it is empty. Saved names that no longer exist on disk
    // are dropped, but the built-in ruler's marker is kept even though it is not a file.
    if (recentStencils.Count() == 0) {
        if (const CTZ2PanelHost* host = PanelHost()) {
            const gCString marker = Text(kTextBuiltinRuler);
            for (const gCString& saved : host->GetStencilNames()) {
                const gCFRef file(saved);
                if (saved.View() == marker.View() || gFileExists(&file)) (void)RememberStencil(&file);
            }
        }
    }

    (void)ScanCollectionFolders();
    (void)BuildFolderRows(0);

    // With no remembered name, the initial collection is used; a remembered name with no matching
    // row falls back to the recent collection. For example, rows [Default, Shapes] with "Shapes"
    // remembered give index 1.
    int32_t index = kInitialCollection;
    if (!lastFolderName.IsEmpty()) {
        index = kRecentCollection;
        for (int32_t i = 0; i < folders.Count(); ++i) {
            const gCFolderRef* folder = folders.GetAt(i);
            if (folder && folder->GetName().View() == lastFolderName.View()) {
                index = i;
                break;
            }
        }
    }
    if (int32_t rc = SelectCollection(index, 0)) CTZ2PanelHost::ReportError(rc, kTextCollectionNotShown);
    return 0;
}

// Fills two parallel lists, one entry per row: folders holds the row's primary folder and
// extraFolders holds a same-named user folder, or null. Program-folder entries come first, then
// user folders that match no row.
int32_t CTZ3FrisketPicker::ScanCollectionFolders()
{
    DeleteAll(folders);
    DeleteAll(extraFolders);

    const gCString collections = Text(kTextStencilCollectionsFolder);
    // A failed creation is not checked here; the existence test below decides.
    if (!gRelativeFolderExists(collections, kPathBaseProgram))
        (void)gCreateRelativeFolder(collections, kPathBaseProgram);

    gCFolderRef userFolder;
    const int32_t supportCode = UserCollectionFolder(&userFolder);
    if (supportCode == kResultSuccess && !gFolderExists(&userFolder)) (void)userFolder.Create();
    // The user folder counts only when the lookup succeeded, the path is not empty and the folder
    // exists after the attempt to create it.
    const bool userUsable = supportCode == kResultSuccess && !userFolder.GetFullPath().IsEmpty() && gFolderExists(&userFolder);

    if (!gRelativeFolderExists(collections, kPathBaseProgram) && !userUsable) {
        // A lookup that succeeded has no code of its own to show: the folders could not be read.
        CTZ2PanelHost::ReportError(supportCode != kResultSuccess ? supportCode : kResultReadWriteFailed,
                                  kTextCollectionFoldersUnreadable);
        return 0;
    }

    auto* programFolder = new gCFolderRef;
    (void)programFolder->SetRelative(collections, kPathBaseProgram);
    // The collections folder itself is the first row; gListFolder appends its subfolders after it.
    if (!Append(folders, programFolder)) return 0;

    if (int32_t rc = gListFolder(programFolder, nullptr, &folders)) {
        // The program folder's entry stays alone, with no extra folder, so both lists keep one entry
        // per row.
        while (folders.Count() > 1) {
            delete folders.GetAt(folders.Count() - 1);
            folders.RemoveAt(folders.Count() - 1);
        }
        // If extraFolders cannot take its one entry, folders is emptied too, so both lists stay at
        // the same length.
        if (extraFolders.Add(nullptr) != kResultSuccess) DeleteAll(folders);
        CTZ2PanelHost::ReportError(rc, kTextCollectionFoldersUnreadable);
        return 0;
    }

    // The default collection comes first; made when missing (silently left out when it cannot be).
    const gCString defaultName = Text(kTextDefaultCollection);
    // A found index of 0 means the default is already first; a positive one is moved to the front;
    // -1 means the default is created. For example, [Collections, A, Default] becomes [Default,
    // Collections, A].
    int32_t found = -1;
    for (int32_t i = 0; i < folders.Count() && found < 0; ++i)
        if (folders.GetAt(i)->GetName().View() == defaultName.View()) found = i;
    if (found > 0) {
        gCFolderRef* folder = folders.GetAt(found);
        folders.RemoveAt(found);
        (void)folders.InsertAt(0, folder);
    } else if (found < 0) {
        auto* folder = new gCFolderRef;
        gCString relative = collections;
        (void)relative.Append(gCString(u":"));
        (void)relative.Append(defaultName);
        // The pointer is cleared only once the list owns it, so the delete below frees only a
        // folder that was not inserted.
        if (folder->SetRelative(relative, kPathBaseProgram) == kResultSuccess && gCreateFolderPath(folder) == kResultSuccess &&
            folders.InsertAt(0, folder) == kResultSuccess)
            folder = nullptr;
        delete folder;
    }

    for (int32_t i = 0; i < folders.Count(); ++i)
        if (extraFolders.Add(nullptr) != kResultSuccess) {
            DeleteAll(folders);
            DeleteAll(extraFolders);
            return 0;
        }

    if (!userUsable) return 0;
    const int32_t joined = FindFolderByName(userFolder.GetName());
    // The user's collection folder itself joins the row with the same name.
    if (joined >= 0) extraFolders[joined] = new gCFolderRef(userFolder);

    gCArray<gCFolderRef*> listed;
    if (gListFolder(&userFolder, nullptr, &listed) != kResultSuccess) {
        DeleteAll(listed);
        return 0;
    }
    // A user subfolder whose name matches a row replaces that row's extra folder (the old one is
    // deleted); any other becomes a new row with a null extra. Each entry is nulled after being
    // placed or deleted, so listed owns nothing when released.
    for (gCFolderRef*& sub : listed) {
        const int32_t match = FindFolderByName(sub->GetName());
        if (match >= 0) {
            delete extraFolders.GetAt(match);
            extraFolders[match] = sub;
        } else if (Append(folders, sub)) {
            if (extraFolders.Add(nullptr) != kResultSuccess) {
                folders.RemoveAt(folders.Count() - 1);
                delete sub;
            }
        }
        sub = nullptr;
    }
    listed.Release();
    return 0;
}

int32_t CTZ3FrisketPicker::CreateCollectionFolder(gCString name)
{
    if (!IsAcceptableCollectionName(name)) {
        CTZ2PanelHost::ReportError(kResultBadParameter, kTextNewCollectionFailed);
        return 0;
    }
    gCFolderRef folder;
    // New collections are made under the user support folder, as the collections folder's text
    // followed by ":" and the name, with every missing level created.
    if (int32_t rc = gGetUserSupportFolder(&folder)) {
        CTZ2PanelHost::ReportError(rc, kTextNewCollectionFailed);
        return 0;
    }
    gCString relative = Text(kTextStencilCollectionsFolder);
    (void)relative.Append(gCString(u":"));
    (void)relative.Append(name);
    if (int32_t rc = folder.AppendFolder(relative)) {
        CTZ2PanelHost::ReportError(rc, kTextNewCollectionFailed);
        return 0;
    }
    if (int32_t rc = gCreateFolderPath(&folder)) {
        CTZ2PanelHost::ReportError(rc, kTextNewCollectionFailed);
        return 0;
    }
    if (!Append(folders, new gCFolderRef(folder))) return 0;
    // The appended row is undone, so the two lists keep one entry each per row.
    if (extraFolders.Add(nullptr) != kResultSuccess) {
        delete folders.GetAt(folders.Count() - 1);
        folders.RemoveAt(folders.Count() - 1);
        return 0;
    }
    (void)BuildFolderRows(0);
    (void)SelectCollection(folders.Count() - 1, 1);
    return 0;
}

int32_t CTZ3FrisketPicker::OpenUserCollectionFolder()
{
    gCFolderRef folder;
    // A failed lookup or a failed creation is reported as a creation failure.
    bool ready = UserCollectionFolder(&folder) == kResultSuccess;
    if (ready && !gFolderExists(&folder)) ready = folder.Create() == kResultSuccess;
    if (!ready) {
        CTZ2PanelHost::ReportError(kResultCreateFailed, kTextCollectionsFolderFailed);
        return 0;
    }
    // The folder is there: a failure now is the opening's, told with its own code.
    if (const int32_t rc = CTZ2PanelHost::OpenOnDesktop(folder.GetFullPath(), kTextCollectionsNoOpener))
        CTZ2PanelHost::ReportError(rc, kTextCollectionsFolderFailed);
    return 0;
}
