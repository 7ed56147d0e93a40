// The language menu and the application's texts: the submenu's entries, the language change, a value
// put into a text of the string table, and the error message box.
#include "app/startup/CEKXApp.h"

#include "app/startup/gStartupTexts.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/gCAppGuards.h"

namespace {

constexpr const char16_t* kLanguageNameEntry = u"TZ3_StringFileLanguage";
constexpr const char16_t* kRestartNoticeEntry = u"TZ3_LanguageChangeNotification";
constexpr const char* kRestartNotice = "Please restart Tintora for changes to take effect.";

// Part 0 of the named entry of a language folder's system string file; false when the file is not
// there or does not open (the entry may still be missing: the text then begins with "%%").
bool LookUpInLanguage(const gCFolderRef& folder, const char16_t* entry, gCString* out)
{
    gCFRef strings;
    folder.GetFileRef(gCString(u"system.gsf"), &strings);
    if (!strings.Exists()) return false;
    gCFile file;
    if (file.Open(&strings, gCFile::kAccessRead) != kResultSuccess) return false;
    *out = gLookupStringInFile(&file, gCString(entry), 0);
    return true;
}

} // namespace

int32_t CEKXApp::FillLanguageList(CTextList* list)
{
    if (!list) return kResultBadParameter;
    (void)list->Clear();
    const gCString followSystem = GetString(gStartupTextId(kTextSystemLanguageEntry), 0);
    if (!gIsMissingText(followSystem)) (void)list->Add(followSystem, gStartupTextId(kTextSystemLanguageEntry));

    bool anyLanguage = false;
    for (int32_t i = 0; i < languageFolders.Count(); ++i) {
        if (!languageFolders[i]) continue;
        gCString name;
        if (!LookUpInLanguage(*languageFolders[i], kLanguageNameEntry, &name) || gIsMissingText(name)) continue;
        if (!anyLanguage && list->Count() > 0)
            (void)list->Add(GetString(gStartupTextId(kTextMenuSeparator), 0), gStartupTextId(kTextMenuSeparator));
        anyLanguage = true;
        // The entry's id is the folder's index, so gaps are possible.
        (void)list->Add(name, i);
    }
    return kResultSuccess;
}

int32_t CEKXApp::SetLanguage(int32_t id)
{
    const bool followSystem = id == gStartupTextId(kTextSystemLanguageEntry);
    if (!followSystem && (id < 0 || id >= languageFolders.Count() || !languageFolders[id])) {
        gReportError(kResultBadParameter, GetString(gStartupTextId(kTextLanguageChangeFailed), 0).GetAscii());
        return kResultSuccess;
    }
    languageCode = followSystem ? gCString(u"??") : languageFolders[id]->GetName();
    if (SaveLanguageChoice() != kResultSuccess) {
        gReportError(kResultCreateFailed, GetString(gStartupTextId(kTextLanguageChangeFailed), 0).GetAscii());
        return kResultSuccess;
    }

    // The notice in the chosen language: the string table stays in the old one until the next start.
    gCString notice;
    if (followSystem) {
        notice = GetString(gStartupTextId(kTextSystemLanguageNotice), 0);
    } else if (!LookUpInLanguage(*languageFolders[id], kRestartNoticeEntry, &notice)) {
        return kResultSuccess;
    }
    if (gIsMissingText(notice)) notice = gCString::FromNarrow(kRestartNotice);
    (void)platform::MessageBoxes::Get().Show(MainWindowHandle(), notice.ToUtf8(), "Message",
                                             platform::MessageBoxes::kOk);
    return kResultSuccess;
}

int32_t CEKXApp::SubstituteString(int32_t id, gCString pattern, gCString value)
{
    gCString text = GetString(id, 0);
    if (gIsMissingText(text) || gIsMissingText(value)) return kResultSuccess;
    if (pattern.IsEmpty()) text = value;
    else (void)text.Replace(pattern, value);
    (void)stringTable.SetString(id, text);
    return kResultSuccess;
}

int32_t CEKXApp::ShowErrorMessage(int32_t code, gCString detail)
{
    const gCString caption = GetString(gStartupTextId(kTextErrorCaptionBase + int64_t(code)), 0);
    if (gIsMissingText(caption)) return kResultSuccess;
    const gCCursorGuard cursors;
    const gCSystemCursorGuard pointer;
    const gCHeartbeatPause heartbeat;
    // The main window runs no system timers of its own: its widgets' timers run on the heartbeat,
    // which the pause above holds for the time of the box, so there are no timers to stop here.
    (void)platform::MessageBoxes::Get().Show(MainWindowHandle(), detail.ToUtf8(), caption.ToUtf8(),
                                             platform::MessageBoxes::kOk);
    return kResultSuccess;
}
