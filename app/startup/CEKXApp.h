#pragma once
// CEKXApp: the program's application object. Today it opens the main window with a root that holds
// the canvas view and runs the smallest document controller behind it; the full backbone and the
// backdrop with its panes join it as they are built.
#include <cstdint>
#include <memory>

#include "framework/shell/CApp.h"

class CStartupBackbone;

class CEKXApp : public CApp {
public:
    CEKXApp();
    ~CEKXApp() override;

    [[nodiscard]] int32_t Initialise() override;
    [[nodiscard]] int32_t OnStart(gCString commandLine) override;
    void OnLoopExit() override {}
    [[nodiscard]] int32_t OnStop() override;

    // The program's creator code.
    static constexpr uint32_t kCreatorCode = 0x545A5032u; // "TZP2"
    // The size of the painting the program opens with.
    static constexpr int32_t kStartWidth = 640;
    static constexpr int32_t kStartHeight = 480;

private:
    std::unique_ptr<CStartupBackbone> backbone;
};
