// The program's entry point. The global tables and the application object are set up here, in a
// fixed order, rather than by static initialisers: the order of static initialisation across files
// is not defined. They are taken down in the reverse order when the run returns.
#include "app/startup/gStartupTables.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/IsolatedDecoder.h"
#include "framework/platform/SessionEnd.h"
#include "framework/platform/IsolatedImageCodecs.h"
#include "framework/platform/WorkingFiles.h"
#include "framework/core/gSanitizerDefaults.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gShellMain.h"

namespace {

// A TIFF whose helper could not be started is refused, never decoded here; the painter is told why,
// beside the road's own word that the picture was not opened.
void TellTiffHelperMissing()
{
    CAppBase* app = CAppBase::Get();
    if (!app) return;
    // The caption of code 10 reads "Not available": the picture itself may be sound.
    (void)app->ShowErrorMessage(kResultNotWritten, app->GetString(int32_t(uint32_t(kTextTiffHelperMissing)), 0));
}

} // namespace

int main(int argc, char** argv)
{
    gCStartupTables tables;
    // The desktop's end of the session reaches the main window, which saves the restart painting and
    // quits; tools on the same shell keep the signals' default action.
    (void)platform::InstallSessionEnd();
    // Working files of earlier runs that ended without tidying up (a crash, a signal) go now.
    (void)platform::WorkingFiles::RemoveStale();
    // Every TIFF the program reads is decoded by the helper beside it, in isolation.
    platform::IsolatedImageCodecs codecs(platform::IsolatedDecoder::HelperBesideProgram(), TellTiffHelperMissing);
    const platform::ScopedService<platform::ImageCodecs> isolated(codecs);
    return gShellMain(argc, argv);
}
