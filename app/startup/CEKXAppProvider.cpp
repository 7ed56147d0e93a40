// The OEM provider's texts: a support address and page that take the place of the program's own.
#include "app/startup/CEKXApp.h"

#include "framework/core/gResult.h"

int32_t CEKXApp::LoadProviderTexts() { return kResultSuccess; }
