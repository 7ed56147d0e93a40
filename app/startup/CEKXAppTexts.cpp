// The language menu and the application's texts: the submenu's entries, the language change, a value
// put into a text of the string table, and the error message box.
#include "app/startup/CEKXApp.h"

#include "app/startup/gStartupTexts.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/gCAppGuards.h"

namespace {

constexpr const char16_t* kLanguageNameEntry = u"TZ3_StringFileLanguage";
constexpr const char16_t* kRestartNoticeEntry = u"TZ3_LanguageChangeNotification";
constexpr const char* kRestartNotice = "Please restart Tintora for changes to take effect.";
constexpr const char* kNoticeCaption = "Message";

// A part of the named entry of a language folder's system string file; false when the file is not
// there or does not open (the entry may still be missing: the text then begins with "%%").
bool LookUpInLanguage(const gCFolderRef& folder, const char16_t* entry, gCString* out, int32_t part = 0)
{
    gCFRef strings;
    folder.GetFileRef(gCString(u"system.gsf"), &strings);
    if (!strings.Exists()) return false;
    gCFile file;
    if (file.Open(&strings, gCFile::kAccessRead) != kResultSuccess) return false;
    *out = gLookupStringInFile(&file, gCString(entry), part);
    return true;
}

// The help menu's language rows and the folders they name.
struct CHelpLanguageRow {
    int64_t item = 0;
    const char16_t* code = nullptr;
};
constexpr CHelpLanguageRow kHelpLanguageRows[] = {
    {kTextHelpEnglish, u"EN"}, {kTextHelpFrench, u"FR"}, {kTextHelpGerman, u"DE"}};

const char16_t* HelpLanguageCode(int32_t item)
{
    for (const CHelpLanguageRow& row : kHelpLanguageRows)
        if (gStartupTextId(row.item) == item) return row.code;
    return nullptr;
}

// The index of the installed folder of a language whose string file names it, or -1.
int32_t InstalledLanguageIndex(const gCArray<gCFolderRef*>& folders, const char16_t* code)
{
    if (!code) return -1;
    for (int32_t i = 0; i < folders.Count(); ++i) {
        if (!folders[i] || gWideCompareNoCase(folders[i]->GetName().Text(), code) != 0) continue;
        gCString name;
        if (LookUpInLanguage(*folders[i], kLanguageNameEntry, &name) && !gIsMissingText(name)) return i;
    }
    return -1;
}

} // namespace

int32_t CEKXApp::FillHelpLanguageRows(CTextList* list)
{
    if (!list) return kResultBadParameter;
    bool anyLeft = false;
    int32_t firstRow = -1;
    for (int32_t row = list->Count() - 1; row >= 0; --row) {
        const char16_t* code = HelpLanguageCode(list->GetID(row));
        if (!code) continue;
        firstRow = row;
        if (InstalledLanguageIndex(languageFolders, code) >= 0) {
            anyLeft = true;
            continue;
        }
        if (int32_t rc = list->RemoveAt(row)) return rc;
    }
    const int32_t separator = firstRow - 1;
    if (!anyLeft && separator >= 0 && list->GetID(separator) == gStartupTextId(kTextMenuSeparator))
        return list->RemoveAt(separator);
    return kResultSuccess;
}

int32_t CEKXApp::SetLanguageFromMenu(int32_t menuId, int32_t item)
{
    if (menuId == kLanguageListId) return SetLanguage(item);
    // A language that is not installed has no row; one gone since the start is reported as a failure.
    return SetLanguage(InstalledLanguageIndex(languageFolders, HelpLanguageCode(item)));
}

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
    // Only stored: the running interface (its texts, its shortcuts, its manual) keeps its language
    // until the restart the notice asks for.
    const gCString chosen = followSystem ? gCString(u"??") : languageFolders[id]->GetName();
    if (SaveLanguageChoice(chosen) != kResultSuccess) {
        gReportError(kResultCreateFailed, GetString(gStartupTextId(kTextLanguageChangeFailed), 0).GetAscii());
        return kResultSuccess;
    }

    // The notice in the chosen language: the string table stays in the old one until the next start.
    // Its caption is the text's second part, in the notice's language (the English one without it).
    gCString notice;
    gCString caption;
    if (followSystem) {
        notice = GetString(gStartupTextId(kTextSystemLanguageNotice), 0);
        caption = GetString(gStartupTextId(kTextSystemLanguageNotice), 1);
    } else if (!LookUpInLanguage(*languageFolders[id], kRestartNoticeEntry, &notice)) {
        return kResultSuccess;
    } else {
        (void)LookUpInLanguage(*languageFolders[id], kRestartNoticeEntry, &caption, 1);
    }
    if (gIsMissingText(notice)) {
        notice = gCString::FromNarrow(kRestartNotice);
        caption = gCString();
    }
    if (caption.IsEmpty() || gIsMissingText(caption)) caption = gCString::FromNarrow(kNoticeCaption);
    (void)platform::MessageBoxes::Get().Show(MainWindowHandle(), notice.ToUtf8(), caption.ToUtf8(),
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

namespace {

// Part 0 of a text, or empty when the table lacks it.
gCString TableText(const CEKXApp& app, int64_t id)
{
    const gCString text = app.GetString(gStartupTextId(id), 0);
    return gIsMissingText(text) ? gCString() : text;
}

} // namespace

gCString CEKXApp::ResultText(int32_t code) const { return TableText(*this, kTextErrorCaptionBase + int64_t(code)); }

gCString CEKXApp::ReportCaption() const { return TableText(*this, kTextErrorBoxCaption); }
