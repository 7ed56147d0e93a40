#pragma once
// CPaneViewScene: what one mode of the pane viewer shows: the panes it builds into the viewer's
// backdrop, the size that backdrop needs, the resource file its panes load from, and the report
// lines a test reads once the window has closed. A mode is a name and a maker of its
// scene (gPaneViewModes); panes built in code join as new modes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/gCPoint.h"

class CBackdrop;

class CPaneViewScene {
public:
    virtual ~CPaneViewScene() = default;

    // The backdrop's size.
    virtual gCPoint Size() const = 0;
    // The resource file the panes load from in place of the program's system.grf, found in the
    // viewer's own folder: a copy of system.grf with the scene's own resources behind it (a widget
    // tree names its children in its own file). Empty: the program's system.grf.
    virtual std::string ResourceFile() const { return {}; }
    // Builds the panes into the backdrop and shows them: 0 or a code.
    [[nodiscard]] virtual int32_t Build(CBackdrop* backdrop) = 0;
    // Appends "<name> <value>" lines, one for each thing a test may check. Runs while the panes'
    // widgets still exist.
    virtual void Report(std::string* out) const = 0;
};

struct CPaneViewMode {
    const char* name = nullptr;
    std::unique_ptr<CPaneViewScene> (*make)() = nullptr;
};

// Every mode of the viewer; the first is the default.
const std::vector<CPaneViewMode>& gPaneViewModes();
