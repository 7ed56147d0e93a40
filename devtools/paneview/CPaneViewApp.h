#pragma once
// CPaneViewApp: the pane viewer, a developer's and the whole-program tests' window onto panes. It
// opens the resource file of its mode (the program's system.grf, or the viewer's copy of it with test
// panes added) as the application's resource file and reads the program's texts, shows the mode's
// panes in a window of their own, and when the window has gone writes what the panes hold to the
// file TINTORA_TEST_REPORT names, as the program does.
#include <cstdint>
#include <memory>
#include <string>

#include "devtools/paneview/CPaneViewScene.h"
#include "framework/core/gCString.h"
#include "framework/shell/CApp.h"

class CPaneViewApp : public CApp {
public:
    // resourcesFolder: the program's Resources folder (system.grf, system.gsf).
    CPaneViewApp(gCString resourcesFolder, const CPaneViewMode& mode);
    ~CPaneViewApp() override;

    [[nodiscard]] int32_t Initialise() override;
    // Makes the window and builds the mode's panes into it: 0 or the failing step's code.
    [[nodiscard]] int32_t OnStart(gCString commandLine) override;
    // Writes the report.
    [[nodiscard]] int32_t OnStop() override;
    // The panes report and go while their widgets still exist.
    void OnMainWindowDestroyed() override;

private:
    void EndScene();

    gCString resourcesFolder_;
    const CPaneViewMode& mode_;
    std::unique_ptr<CPaneViewScene> scene_;
    std::string report_;
};
