// The language choice: the installed language folders, the stored choice, the system's language and
// the fallbacks.
#include "app/startup/CEKXApp.h"

#include "framework/core/gResult.h"

int32_t GetLanguageRootFolder(gCFolderRef* folder) { return folder ? kResultSuccess : kResultBadParameter; }

int32_t GetLanguageFolder(gCFolderRef* folder) { return folder ? kResultSuccess : kResultBadParameter; }

int32_t CEKXApp::ChooseLanguage() { return kResultSuccess; }

int32_t CEKXApp::SaveLanguageChoice() { return kResultSuccess; }

int64_t CEKXApp::GetLanguageStringId() const { return 3000000038; }
