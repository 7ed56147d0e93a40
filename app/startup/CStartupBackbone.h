#pragma once
// CStartupBackbone: the smallest document controller the program runs with until the full one
// exists. It owns the canvas, the renderer and the tool set, keeps the current colour, answers the
// document target's road (handing every message it does not handle itself to the canvas, then the
// renderer, as the document controller does) and serves the canvas as its host. It puts the canvas
// view into the main window's root and opens a new painting there.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CCanvasHost.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/CToolColourSource.h"
#include "framework/core/gCCmdTarget.h"

class CBackdrop;
class CWidget;

class CStartupBackbone : public gCCmdTarget, public CCanvasHost, public CToolColourSource {
public:
    CStartupBackbone() = default;
    ~CStartupBackbone() override;
    CStartupBackbone(const CStartupBackbone&) = delete;
    CStartupBackbone& operator=(const CStartupBackbone&) = delete;

    // Makes the lights, the tools and the canvas, installs itself as the document target and the
    // tools' colour source, puts a canvas view (id 5) filling root into root and opens a new painting
    // of width x height with the oil paint selected.
    [[nodiscard]] int32_t Initialise(CBackdrop* root, int32_t width, int32_t height);
    // Writes "painted-cells <n>" (the non-empty cells of the current layer) to path.
    [[nodiscard]] int32_t WriteReport(const char* path);

    // The document target.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // CCanvasHost.
    CTZ3Renderer* GetRenderer() override { return &renderer; }
    CToolBase* GetCurrentTool() override { return currentTool; }
    CToolBase* FindTool(int32_t toolId) override;
    gCTablet* GetTabletInput() override;
    void GetColour(uint32_t* out) override { *out = colour; }
    float GetColourValue() override { return colourValue; }
    void SetColour(uint32_t newColour, float value) override;

    CCanvas& GetCanvas() { return canvas; }
    int32_t IsModified() const { return modified; }

private:
    CTZ3Renderer renderer;
    CCanvas canvas;
    std::vector<std::unique_ptr<CToolBase>> tools;
    CToolBase* currentTool = nullptr;
    CWidget* view = nullptr; // owned by the root
    uint32_t colour = 0xFF1E3C8Cu; // a deep blue to begin with
    float colourValue = 0.0f;
    int32_t modified = 0;
    CToolColourSource* previousColourSource = nullptr;
};
