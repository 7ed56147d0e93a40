/*
 * Gathers the arguments after the program path, with null entries as empty strings, and runs the
 * application with them quoted, after installing the crash recorder.
 */
#include "framework/shell/gShellMain.h"

#include <string>
#include <vector>

#include "framework/platform/CrashRecorder.h"
#include "framework/shell/CAppWin.h"
#include "framework/shell/gCommandLine.h"

int gShellMain(int argc, char** argv)
{
    auto* app = dynamic_cast<CAppWin*>(CAppBase::Get());
    if (!app) return -1;
    platform::InstallCrashRecorder();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return app->Run(gQuoteCommandLine(arguments));
}
