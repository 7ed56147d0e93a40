#pragma once
// CWidgetViewApp: a developer's viewer of widget trees. It loads one root record from a compiled
// resource file and shows it in a window of the root's placement size, as the program would.
#include <cstdint>

#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCString.h"
#include "framework/shell/CApp.h"

class CWidgetViewApp : public CApp {
public:
    CWidgetViewApp(gCString filePath, gCString rootName);
    ~CWidgetViewApp() override;

    // Opens the file, loads the root and makes the window: 0, or the failing step's code (the
    // loader has reported its own failures).
    [[nodiscard]] int32_t OnStart(gCString commandLine) override;

private:
    gCString filePath_;
    gCString rootName_;
    gCFile file_;
    gCResIndex index_;
};
