#pragma once
// CEKXApp: the program's application object. It opens the main window with a root that holds the
// canvas view, runs the backbone (the document controller) behind it and polls the network from its
// idle step while an update request runs; the backdrop with its panes joins it as it is built.
#include <cstdint>
#include <memory>

#include "framework/shell/CApp.h"

class CBackdrop;
class CEKXBackbone;

class CEKXApp : public CApp {
public:
    CEKXApp();
    ~CEKXApp() override;

    [[nodiscard]] int32_t Initialise() override;
    [[nodiscard]] int32_t OnStart(gCString commandLine) override;
    void OnLoopExit() override {}
    [[nodiscard]] int32_t OnStop() override;
    // Polls the update client while the network polling flag is set.
    [[nodiscard]] int32_t OnIdle() override;

    // The program's creator code.
    static constexpr uint32_t kCreatorCode = 0x545A5032u; // "TZP2"
    // The size of the painting the program opens with.
    static constexpr int32_t kStartWidth = 640;
    static constexpr int32_t kStartHeight = 480;

private:
    // Places the canvas view (id 5) filling root and attaches the backbone's canvas to it.
    [[nodiscard]] int32_t PlaceCanvasView(CBackdrop* root);

    std::unique_ptr<CEKXBackbone> backbone;
    // Set while an update request waits for the network; the backbone clears it.
    int32_t networkPolling = 0;
};
