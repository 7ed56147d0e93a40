#pragma once
// A scripted pointer for the canvas's input loops: an application whose cursor, buttons and keys
// follow a script (one step per heartbeat tick, as the drags run it), a pen whose samples follow
// another script (one per read, as the stroke loop runs it), a tool that records what a stroke hands
// it, and a canvas sized and layered for painting without the document controller.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CStrokeContext.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ToolProbe.h"

namespace testsupport {

// Screen position and buttons of one step.
struct PointerStep {
    int32_t x = 0;
    int32_t y = 0;
    bool primary = false;
    bool secondary = false;
};

class ScriptedApp : public tztest::TestApp {
public:
    bool IsPrimaryButtonDown() override { return Step().primary; }
    bool IsPrimaryButtonHeld() override { return Step().primary; }
    bool IsSecondaryButtonDown() override { return Step().secondary; }
    bool IsSecondaryButtonHeld() override { return Step().secondary; }
    bool IsKeyDown(int32_t key) override { return keys.count(key) != 0; }
    void GetCursorPosition(gCPoint* out) override
    {
        const PointerStep s = steps.empty() ? PointerStep{} : steps[std::min(index, steps.size() - 1)];
        *out = {s.x, s.y};
    }
    void UpdateWidgetCursor() override {}
    int32_t RunHeartbeatTick() override
    {
        if (onTick) onTick();
        ++index;
        return 0;
    }

    // After the last step every button is up; the cursor stays where the last step left it.
    PointerStep Step() const
    {
        if (index < steps.size()) return steps[index];
        PointerStep s = steps.empty() ? PointerStep{} : steps.back();
        s.primary = s.secondary = false;
        return s;
    }

    std::vector<PointerStep> steps;
    size_t index = 0;
    std::set<int32_t> keys; // virtual key codes held for the whole script
    std::function<void()> onTick; // run at each tick, before the step moves on
};

// A pen sample and how it came (kPenSampleTablet: from the pen, with its pressure).
struct ScriptedSample {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;
    int32_t kind = kPenSampleMouse;
    float rotation = 0.0f;
    bool replayed = false; // a move that waited before the release
};

// The pen stays down until only the last sample is left to read: the stroke loop's button-up read.
class ScriptedTablet : public gCTablet {
public:
    int32_t GetSample(gCPenSample* out) override
    {
        if (samples.empty()) return kPenSampleMouse;
        const ScriptedSample& s = samples[std::min(next, samples.size() - 1)];
        ++next;
        out->x = s.x;
        out->y = s.y;
        out->pressure = s.pressure;
        out->rotation = s.rotation;
        out->fromTablet = s.kind == kPenSampleTablet ? 1 : 0;
        lastReplayed = s.replayed;
        return s.kind;
    }
    bool IsButtonDown() override { return next + 1 < samples.size(); }
    bool SampleReplayed() const override { return lastReplayed; }
    int32_t FlushInput() override
    {
        ++flushes;
        strokeActive = 0;
        waitForPacket = 0;
        return 0;
    }

    std::vector<ScriptedSample> samples;
    size_t next = 0;
    int32_t flushes = 0;
    bool lastReplayed = false;
};

// What a stroke operation was handed, and the canvas's state at the time.
struct StrokeCall {
    char what = 'b'; // 'b'egin, 'c'ontinue, 'e'nd
    gCPenSample sample;
    int32_t live = -1; // what a continue was told
    int32_t strokeActive = 0;
    int32_t acceptsInput = 0;
    CPaintCellMap* cells = nullptr;
};

class StrokeRecorder : public ToolProbe {
public:
    explicit StrokeRecorder(int32_t id, CCanvas* canvas) : ToolProbe(id), canvas_(canvas) {}

    int32_t BeginStroke(CToolCanvas*, CStrokeContext* context, gCPenSample* sample) override
    {
        return Record('b', context, sample);
    }
    int32_t ContinueStroke(CToolCanvas*, CStrokeContext* context, gCPenSample* sample, int32_t live) override
    {
        return Record('c', context, sample, live);
    }
    int32_t EndStroke(CToolCanvas*, CStrokeContext* context, gCPenSample* sample) override
    {
        return Record('e', context, sample);
    }
    std::vector<float> Pressures() const
    {
        std::vector<float> p;
        for (const StrokeCall& c : calls) p.push_back(c.sample.pressure);
        return p;
    }

    std::vector<StrokeCall> calls;
    char failAt = 0; // the operation that answers failResult
    int32_t failResult = 0;

private:
    int32_t Record(char what, CStrokeContext* context, gCPenSample* sample, int32_t live = -1)
    {
        calls.push_back({what, *sample, live, canvas_->strokeActive, canvas_->acceptsInput,
                         context && context->cells ? context->cells->map : nullptr});
        return what == failAt ? failResult : 0;
    }
    CCanvas* canvas_ = nullptr;
};

// A root with one view widget that fills it, and a canvas of w x h cells with one paint layer and the
// working layer, placed at the view's origin at zoom 1.
struct PaintableCanvas {
    PaintableCanvas(int32_t w, int32_t h, int32_t rootW = 300, int32_t rootH = 200)
    {
        (void)root.SetSize(rootW, rootH, 0);
        root.frameRect = {0, 0, rootW, rootH};
        root.SetShown(1, 0);
        view = new CWidget;
        view->SetShown(1, 0);
        view->SetOpaqueThreshold(1); // takes the pointer
        (void)root.InsertChild(view, 0);
        view->frameRect = {0, 0, rootW, rootH}; // after the insertion's layout
        canvas.view = view;
        canvas.width = w;
        canvas.height = h;
        canvas.canvasRect = {0, 0, w, h};
        canvas.image = new CImage(w, h, kImageHeap);
        canvas.workMask = new CImage8(w, h);
        (void)canvas.rowMinX.SetSize(h, false);
        (void)canvas.rowMaxX.SetSize(h, false);
        std::fill(canvas.rowMinX.data, canvas.rowMinX.data + h, 0x7FFFFFFF);
        std::fill(canvas.rowMaxX.data, canvas.rowMaxX.data + h, -1);
        (void)canvas.Init();
        (void)canvas.layers.ResetForCanvas(w, h, nullptr);
        (void)canvas.layers.SetWorkingLayerSize(w, h);
    }
    ~PaintableCanvas() { canvas.view = nullptr; }
    CLayer* PaintLayer(int32_t index) { return CLayerManager::AsPaintLayer(canvas.layers.GetLayer(index)); }

    CBackdrop root;
    CWidget* view = nullptr; // owned by root
    CCanvas canvas;
};

} // namespace testsupport
