// The language menu and the application's texts: the submenu's entries, the language change, a value
// put into a text of the string table, and the error message box.
#include "app/startup/CEKXApp.h"

#include "framework/core/gResult.h"
#include "framework/shell/CTextList.h"

int32_t CEKXApp::FillLanguageList(CTextList* list) { return list ? kResultSuccess : kResultBadParameter; }

int32_t CEKXApp::SetLanguage(int32_t) { return kResultSuccess; }

int32_t CEKXApp::SubstituteString(int32_t, gCString, gCString) { return kResultSuccess; }

int32_t CEKXApp::ShowErrorMessage(int32_t, gCString) { return kResultSuccess; }
