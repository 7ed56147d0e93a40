// The OEM provider's texts: a support address and page that take the place of the program's own.
#include "app/startup/CEKXApp.h"

#include "app/startup/gStartupTexts.h"

#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"

namespace {

// The texts that name the built-in support address, in the order they are changed.
constexpr int64_t kTextsWithSupportEmail[] = {kTextWriteToUs,          kTextReportNotSent,     kTextSupportQuestions,
                                              kTextSupportPageFailed,  kTextLicenceNotChecked, kTextUpdateNotDownloaded,
                                              kTextUpdateNotInstalled, kTextTextReply};

} // namespace

int32_t CEKXApp::LoadProviderTexts()
{
    gCStringTable provider;
    provider.keepNames = kStringTableKeepNames;

    // Without a language folder no provider file is used, not even the Resources folder's.
    gCFolderRef folder;
    (void)GetLanguageFolder(&folder);
    if (!folder.IsSet() || !folder.Exists()) return kResultSuccess;
    gCFRef path;
    folder.GetFileRef(gCString(u"provider.gsf"), &path);
    if (!path.Exists()) {
        gCFRelative shared(gCString(u"Resources:provider.gsf"), kPathBaseProgram);
        if (!shared.Exists()) return kResultSuccess;
        path = gCFRef(shared.GetFullPath());
    }
    gCFile file;
    if (file.OpenOrCreate(&path, gCFile::kAccessRead) != kResultSuccess || !file.IsOpen()) return kResultSuccess;
    if (provider.LoadFromStream(&file) != kResultSuccess) return kResultSuccess;

    const gCString email = provider.GetStringByName(gCString(u"OEM_SupportEmail"));
    for (int64_t id : kTextsWithSupportEmail)
        (void)SubstituteString(gStartupTextId(id), gCString(kBuiltInSupportEmail), email);
    const gCString page = provider.GetStringByName(gCString(u"OEM_SupportPage"));
    (void)SubstituteString(gStartupTextId(kTextSupportPage), gCString(kBuiltInSupportPage), page);
    (void)SubstituteString(gStartupTextId(kTextSupportPageFailed), gCString(kBuiltInWebSite), page);
    return kResultSuccess;
}
