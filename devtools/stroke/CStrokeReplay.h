#pragma once
// The stroke harness: replays recorded pen samples through a tool onto the cells of a layer of a given
// size and paper, with a stand-in clock driven by the samples' times, so that a recording always gives
// the same cells. The results are the layer's five cell planes (in the cell-plane format of the
// painting file) and a composite picture of the paint on its paper.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CStrokeContext.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/CToolColourSource.h"
#include "devtools/stroke/CHarnessCanvas.h"
#include "devtools/stroke/CPenRecordFile.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/platform/Clock.h"

namespace strokeharness {

struct CReplayOptions {
    int32_t width = 512;
    int32_t height = 512;
    std::string tool = "marker";
    float toolSize = 0.3f;
    uint32_t colour = 0xFF203A80u;
    float grainStrength = 0.5f; // the layer's paper settings
    float grainScale = 0.5f;
    uint32_t grainSeed = 1;     // the generated paper grain
    std::string paper;          // a paper grain picture (PNG) in place of the generated grain
    float zoom = 1.0f;
    bool mouse = false;         // samples as from the mouse instead of the tablet
};

// The tool of a harness tool name ("marker", or a tool of the tool set: "oil", "pencil", "crayon",
// "chalk", "pen", "knife", "eraser", "tube", "sampler", "move", "rotate", "zoom", "glitter",
// "airbrush", "roller"), or null for a name it does not know or a tool not made yet.
std::unique_ptr<CToolBase> MakeHarnessTool(const std::string& name);

class CStrokeReplay : private CToolColourSource {
public:
    explicit CStrokeReplay(const CReplayOptions& options);
    ~CStrokeReplay() override;
    CStrokeReplay(const CStrokeReplay&) = delete;
    CStrokeReplay& operator=(const CStrokeReplay&) = delete;

    // Makes the layer, the grain and the tool: 6 for an unknown tool or a bad size, 5 without memory,
    // the reader's error for a paper picture that does not load.
    [[nodiscard]] int32_t Init();
    // One stroke, sample by sample at the recorded times, through the calls the canvas makes: the
    // first sample begins the stroke, every later one continues it (a tap of one or two samples too)
    // and the button-up sample ends it. The first error of the tool.
    [[nodiscard]] int32_t Replay(const CPenStroke& stroke);
    // The same with another tool on the harness's layer (a benchmark's instrumented tool).
    [[nodiscard]] int32_t ReplayWith(CToolBase* tool, const CPenStroke& stroke);
    // Applies a stroke's set-up as the program would: another tool (each tool keeps its settings
    // while another is in use), its size, its properties, and a new colour, which the tool hears of.
    // 6 for an unknown tool; otherwise the first error of the tool.
    [[nodiscard]] int32_t Apply(const CStrokeSetup& setup);

    CLayer& Layer() { return layer_; }
    CToolBase* Tool() { return tool_; }
    CHarnessCanvas& Canvas() { return canvas_; }
    CStrokeContext& Context() { return context_; }

    // One cell plane (channel 0..4) as the painting file stores it.
    [[nodiscard]] int32_t PlaneBytes(int32_t channel, std::vector<uint8_t>* bytes);
    // The paint composited over the paper colour, as a PNG file.
    [[nodiscard]] int32_t CompositePng(std::vector<uint8_t>* bytes);
    static const char* PlaneName(int32_t channel);

private:
    [[nodiscard]] int32_t MakeGrain();
    void GetColour(uint32_t* colour) override { *colour = options_.colour; }
    float GetColourValue() override { return 0.0f; }

    CReplayOptions options_;
    // The clock goes first: the tool's timers are stamped with it when the tool is made.
    platform::FakeClock clock_;
    platform::ScopedService<platform::Clock> clockScope_;
    CToolColourSource* previousColour_ = nullptr;
    CLayer layer_;
    CImage8 grain_;
    CHarnessCanvas canvas_;
    std::unique_ptr<CPaintCellNav> cellNav_;
    std::unique_ptr<CImNav8> grainNav_;
    CStrokeContext context_{};
    // The tools made so far by name; tool_ is the one in use.
    std::vector<std::pair<std::string, std::unique_ptr<CToolBase>>> tools_;
    CToolBase* tool_ = nullptr;
};

} // namespace strokeharness
