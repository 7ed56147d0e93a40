#pragma once
// CEKXApp: the program's application object. Today it opens the main window with an empty root; the
// backbone, the backdrop with its panes and the documents join it as they are built.
#include <cstdint>

#include "framework/shell/CApp.h"

class CEKXApp : public CApp {
public:
    CEKXApp();
    ~CEKXApp() override;

    [[nodiscard]] int32_t Initialise() override;
    [[nodiscard]] int32_t OnStart(gCString commandLine) override;
    void OnLoopExit() override {}

    // The program's creator code.
    static constexpr uint32_t kCreatorCode = 0x545A5032u; // "TZP2"
};
