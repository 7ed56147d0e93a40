// The program's entry point. The global tables and the application object are set up here, in a
// fixed order, rather than by static initialisers: the order of static initialisation across files
// is not defined. They are taken down in the reverse order when the run returns.
#include "app/startup/gStartupTables.h"
#include "framework/platform/SessionEnd.h"
#include "framework/platform/WorkingFiles.h"
#include "framework/core/gSanitizerDefaults.h"
#include "framework/shell/gShellMain.h"

int main(int argc, char** argv)
{
    gCStartupTables tables;
    // The desktop's end of the session reaches the main window, which saves the restart painting and
    // quits; tools on the same shell keep the signals' default action.
    (void)platform::InstallSessionEnd();
    // Working files of earlier runs that ended without tidying up (a crash, a signal) go now.
    (void)platform::WorkingFiles::RemoveStale();
    return gShellMain(argc, argv);
}
