#pragma once
// Panes under test: a main window whose root is a test backdrop (the pane host with its animation
// and sound switches), an application whose pointer and buttons follow a script (one step per
// heartbeat tick of a press loop), a fake clock for fades and slides, and the application's resource
// file compiled from resource source text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/panes/CTZ2PaneHost.h"
#include "devtools/ResCompiler.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/platform/Clock.h"
#include "framework/platform/EventQueue.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/framework/widgets/core/PresentingWindow.h"
#include "tests/support/ResourceBytes.h"

namespace tztest {

// The root panes hang into until the main window's own backdrop hosts them.
class PaneBackdrop : public CBackdrop, public CTZ2PaneHost {
public:
    PaneBackdrop(int32_t w, int32_t h)
    {
        frameRect = {0, 0, w, h};
        extentRect = frameRect;
        shown = 1;
        eventMask = 0xFFFFFFFFu;
    }
    int32_t ArePaneAnimationsOn() const override { return animations; }
    int32_t AreInterfaceSoundsOn() const override { return sounds; }
    void UpdatePaneCursor(CWidget* paneRoot) override { cursorUpdates.push_back(paneRoot); }
    int32_t IsTabletInkOn() const override { return tabletInk; }
    int32_t DoesWheelScroll() const override { return wheelScrolls; }
    int32_t AreGesturesOn() const override { return gestures; }
    int32_t ColourPickerMode() const override { return colourPickerMode; }
    int32_t IsWholeMonitorOn() const override { return wholeMonitor; }
    int32_t ToggleFullScreen() override
    {
        ++fullScreenToggles;
        return 0;
    }

    CWidget* CaptureTopWidget() const
    {
        return captureStack.Count() ? captureStack.GetAt(captureStack.Count() - 1) : nullptr;
    }

    int32_t animations = 1;
    int32_t sounds = 1;
    int32_t tabletInk = 0;
    int32_t wheelScrolls = 0;
    int32_t gestures = 0;
    int32_t colourPickerMode = 0;
    int32_t wholeMonitor = 0;
    int32_t fullScreenToggles = 0;
    std::vector<CWidget*> cursorUpdates;
};

// One step of the pointer: screen position and whether the primary button is down.
struct PanePointerStep {
    int32_t x = 0;
    int32_t y = 0;
    bool held = false;
    bool secondary = false;
};

// Press loops read the pointer of the current step; each heartbeat tick moves to the next one.
// After the last step the button is up where the last step left the pointer.
class PaneApp : public TestApp {
public:
    bool IsPrimaryButtonDown() override { return Step().held; }
    bool IsPrimaryButtonHeld() override { return Step().held; }
    // With secondaryFromSteps the steps hold the secondary button too (otherwise the input state
    // does); loops on it move to the next step with each heartbeat tick as well.
    bool IsSecondaryButtonDown() override { return secondaryFromSteps ? Step().secondary : TestApp::IsSecondaryButtonDown(); }
    bool IsSecondaryButtonHeld() override
    {
        return secondaryFromSteps ? Step().secondary : TestApp::IsSecondaryButtonHeld();
    }
    void GetCursorPosition(gCPoint* out) override
    {
        const PanePointerStep s = Step();
        *out = {s.x, s.y};
    }
    void UpdateWidgetCursor() override {}
    int32_t RunHeartbeatTick() override
    {
        if (onTick) onTick();
        ++index;
        return 0;
    }
    PanePointerStep Step() const
    {
        if (index < steps.size()) return steps[index];
        PanePointerStep s = steps.empty() ? PanePointerStep{} : steps.back();
        s.held = false;
        s.secondary = false;
        return s;
    }

    // The application's error boxes (code, detail) are recorded, not shown.
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        errorBoxes.emplace_back(code, detail.ToUtf8());
        return 0;
    }

    std::vector<PanePointerStep> steps;
    size_t index = 0;
    std::function<void()> onTick;
    bool secondaryFromSteps = false;
    std::vector<std::pair<int32_t, std::string>> errorBoxes;
};

// The whole stage: services, application, clock, main window with its backdrop (w x h) and the
// resource file compiled from source.
class PaneStage {
public:
    explicit PaneStage(const std::string& resourceSource, int32_t w = 800, int32_t h = 600)
    {
        const tzres::CompileResult compiled = tzres::CompileResourceSource(resourceSource, "panes.res.txt", ".");
        EXPECT_TRUE(compiled.ok) << compiled.error;
        const gCFRef ref(gCString::FromUtf8(folder_.Put("panes.grf", compiled.bytes)));
        EXPECT_EQ(file_.Open(&ref, gCFile::kAccessRead), 0);
        gSetResourceFallback(kResourceFallbackApplication, &file_, nullptr);

        backdrop = new PaneBackdrop(w, h);
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
    }
    ~PaneStage()
    {
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
    }
    PaneStage(const PaneStage&) = delete;
    PaneStage& operator=(const PaneStage&) = delete;

    // Moves time on and runs one heartbeat of the tree (through the capture stack, as the window does).
    void Tick(uint32_t milliseconds)
    {
        clock.Advance(milliseconds);
        EXPECT_EQ(backdrop->DispatchHeartbeat(), 0);
    }
    // Ticks every step milliseconds until total have passed.
    void Run(uint32_t total, uint32_t step = 10)
    {
        for (uint32_t t = 0; t < total; t += step) Tick(std::min(step, total - t));
    }
    // The backdrop's transitions (children of type "xnwg").
    int32_t TransitionCount() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < backdrop->GetChildCount(); ++i)
            n += backdrop->GetChild(i)->GetTypeCode() == gFourCC("xnwg") ? 1 : 0;
        return n;
    }

    ShellServices services;
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    PaneApp app;
    PresentingWindow window;
    PaneBackdrop* backdrop = nullptr; // owned by the window

private:
    TempDir folder_{"panes"};
    gCFile file_;
};

// A drag along way (on the screen: the press, the moves, the release) as a busy program finds it
// when the press is handled: the first move made already, and the button up with its release still
// in the queue after the loop's last look at the pointer, which has gone on to beyond; with allQueued
// the moves wait in the queue too, and the loop's first look finds the button up. Whatever an earlier
// drag left in the queue goes first.
inline void ScriptBusyDrag(PaneApp& app, QueuedPointerWindow& window, const std::vector<gCPoint>& way,
                           gCPoint beyond, bool allQueued, bool secondary = false)
{
    window.Drain();
    app.index = 0;
    app.steps.clear();
    for (size_t i = 1; i + 1 < way.size(); ++i) {
        if (allQueued) window.Post(platform::kMsgMouseMove, way[i]);
        else app.steps.push_back({way[i].x, way[i].y, !secondary, secondary});
    }
    if (allQueued && way.size() > 1) window.Post(platform::kMsgMouseMove, way.back());
    window.Post(secondary ? platform::kMsgRButtonUp : platform::kMsgLButtonUp, way.back());
    app.steps.push_back({beyond.x, beyond.y, false, false});
}

} // namespace tztest
