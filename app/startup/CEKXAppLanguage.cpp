// The language choice: the installed language folders, the stored choice, the system's language and
// the fallbacks.
#include "app/startup/CEKXApp.h"

#include "app/startup/gStartupTexts.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"

namespace {

// One installed language: its folder's name, the text id of its name, and the index the system's
// user language gives for it (-1: none selects it).
struct CLanguageRow {
    const char16_t* code = nullptr;
    int64_t nameTextId = 0;
    int32_t userLanguage = -1;
};

constexpr CLanguageRow kLanguages[] = {
    {u"EN", kTextLanguageEnglish, 0},    {u"FR", kTextLanguageFrench, 1},
    {u"DE", kTextLanguageGerman, 2},     {u"NL", kTextLanguageDutch, 5},
    {u"IT", kTextLanguageItalian, 3},    {u"ES", kTextLanguageSpanish, 4},
    {u"JA", kTextLanguageJapanese, 9},   {u"RU", kTextLanguageRussian, 6},
    {u"CN", kTextLanguageChinese, -1},   {u"SCN", kTextLanguageChinese, -1},
    {u"CH", kTextLanguageChinese, 8},    {u"SCH", kTextLanguageChinese, 7},
    {u"PT", kTextLanguagePortuguese, 12}, {u"TR", kTextLanguageTurkish, 11},
    {u"EL", kTextLanguageGreek, 10},     {u"PB", kTextLanguageBrazilian, 13},
    {u"ESLA", kTextLanguageLatinSpanish, 14}, {u"KO", kTextLanguageKorean, 15},
};

constexpr const char16_t* kEnglish = u"EN";
// The stored value that means "follow the system's user language".
constexpr const char16_t* kFollowSystem = u"??";
constexpr const char16_t* kChoiceFile = u"language.prs";

constexpr const char* kNoLanguagesFolder =
    "Tintora couldn't access the 'Languages' folder in your Resources, you may need to reinstall the application.";
constexpr const char* kNoLanguages =
    "Tintora couldn't find any languages in your 'Languages' folder, you may need to reinstall the application.";

bool SameCode(const gCString& a, const char16_t* b) { return gWideCompareNoCase(a.Text(), b) == 0; }

bool IsUnchosen(const gCString& code) { return code.IsEmpty() || code.View() == kFollowSystem; }

// The code the system's user language selects, or null for an index that selects none.
const char16_t* CodeForUserLanguage(int32_t index)
{
    if (index < 0) return nullptr;
    for (const CLanguageRow& row : kLanguages)
        if (row.userLanguage == index) return row.code;
    return nullptr;
}

// The first listed folder whose name is the code, in any case, or null. Codes come from a file the
// user can edit: only a listed folder's own name ever reaches a path.
gCFolderRef* FindLanguageFolder(const gCArray<gCFolderRef*>& folders, const gCString& code)
{
    if (code.IsEmpty()) return nullptr;
    for (int32_t i = 0; i < folders.Count(); ++i) {
        if (folders[i] && SameCode(folders[i]->GetName(), code.Text())) return folders[i];
    }
    return nullptr;
}

// The first line of the choice file, without its line end; empty when there is none.
gCString ReadStoredChoice()
{
    gCFolderRef support;
    if (GetSupportFolder(&support) != kResultSuccess) return gCString();
    gCFRef file;
    support.GetFileRef(gCString(kChoiceFile), &file);
    if (!file.Exists()) return gCString();
    gCFile stream;
    if (stream.Open(&file, gCFile::kAccessRead) != kResultSuccess) return gCString();
    gCString line;
    if (stream.ReadLine(&line) != kResultSuccess) return gCString();
    // The line reader hands a CR or LF end back as one line feed.
    if (!line.IsEmpty() && line.At(line.Length() - 1) == u'\n') line.Delete(line.Length() - 1, 1);
    return line;
}

} // namespace

int32_t GetLanguageRootFolder(gCFolderRef* folder)
{
    if (!folder) return kResultBadParameter;
    if (folder->SetRelative(gCString(u"Resources:Languages"), kPathBaseProgram) != kResultSuccess)
        return kResultCreateFailed;
    if (folder->Exists()) return kResultSuccess;
    return folder->Create() == kResultSuccess ? kResultSuccess : kResultCreateFailed;
}

int32_t GetLanguageFolder(gCFolderRef* folder)
{
    if (!folder) return kResultBadParameter;
    CEKXApp* app = CEKXApp::Get();
    if (!app) return kResultSuccess;
    const gCString code = app->GetLanguageCode();
    if (code.IsEmpty()) return kResultSuccess;
    // A code without an installed folder ("??" after the menu's system entry) names no folder.
    const gCFolderRef* listed = FindLanguageFolder(app->GetLanguageFolders(), code);
    if (!listed) return kResultCreateFailed;
    *folder = *listed;
    return folder->Exists() ? kResultSuccess : kResultCreateFailed;
}

int32_t CEKXApp::ChooseLanguage()
{
    for (int32_t i = 0; i < languageFolders.Count(); ++i) delete languageFolders[i];
    languageFolders.Release();

    gCFolderRef root;
    const int32_t rootCode = GetLanguageRootFolder(&root);
    // An installed program folder may be read-only: a root that cannot be made means no languages,
    // and the start goes on with the files of the Resources folder.
    if (rootCode == kResultCreateFailed) {
        gReportError(kResultResourceNotFound, kNoLanguages);
        return kResultSuccess;
    }
    if (rootCode != kResultSuccess) {
        gReportError(rootCode, kNoLanguagesFolder);
        return rootCode;
    }
    if (int32_t rc = gListFolder(&root, nullptr, &languageFolders)) {
        gReportError(rc, kNoLanguagesFolder);
        return rc;
    }
    if (languageFolders.Count() == 0) {
        gReportError(kResultResourceNotFound, kNoLanguages);
        return kResultSuccess;
    }

    gCString code = ReadStoredChoice();
    if (IsUnchosen(code)) {
        if (const char16_t* system = CodeForUserLanguage(GetUserLanguage())) code = system;
    }
    if (IsUnchosen(code)) code = kEnglish;

    gCFolderRef* folder = FindLanguageFolder(languageFolders, code);
    if (folder) {
        // The stored spelling stays, and the file is not rewritten.
        languageCode = code;
    } else {
        const int32_t index = GetUserLanguage();
        const char16_t* system = index >= 1 ? CodeForUserLanguage(index) : nullptr;
        code = system ? system : kEnglish;
        folder = FindLanguageFolder(languageFolders, code);
        if (!folder) {
            // English when it is installed, else the first folder, named in capitals.
            code = kEnglish;
            folder = FindLanguageFolder(languageFolders, code);
            if (!folder) {
                folder = languageFolders[0];
                code = folder->GetName();
                code.MakeUpper();
            }
        }
        languageCode = code;
        (void)SaveLanguageChoice();
    }

    // The folder's own name: on a case-sensitive file system "fr" does not name "FR".
    gCString name(u"Languages:");
    (void)name.Append(folder->GetName());
    (void)name.Append(gCString(u":system.gsf"));
    systemStringFileName = name;
    return kResultSuccess;
}

int32_t CEKXApp::SaveLanguageChoice() { return SaveLanguageChoice(languageCode); }

int32_t CEKXApp::SaveLanguageChoice(const gCString& code)
{
    gCFolderRef support;
    if (::GetSupportFolder(&support) != kResultSuccess) return kResultReadWriteFailed;
    gCFRef target;
    support.GetFileRef(gCString(kChoiceFile), &target);
    // Through a temporary file, so a failed write keeps the choice stored before.
    gCSafeSaveFile file;
    if (file.Open(&target) != kResultSuccess) return kResultReadWriteFailed;
    if (file.WriteString(code, false) != kResultSuccess) return kResultReadWriteFailed;
    if (file.Commit() != kResultSuccess) return kResultReadWriteFailed;
    return kResultSuccess;
}

int64_t CEKXApp::GetLanguageStringId() const
{
    if (languageCode.IsEmpty()) return kTextLanguageEnglish;
    for (const CLanguageRow& row : kLanguages)
        if (SameCode(languageCode, row.code)) return row.nameTextId;
    return 0;
}
