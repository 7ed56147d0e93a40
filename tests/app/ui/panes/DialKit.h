#pragma once
// A root, an application whose pointer follows a scripted path while the primary button is held,
// and an owner that records what the dial and the radial selector tell it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "app/ui/panes/CTZ2RadialControl.h"
#include "framework/core/gMessages.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CApp.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace tztest {

class PressApp : public CApp {
public:
    bool IsPrimaryButtonHeld() override { return next < path.size(); }
    int32_t RunHeartbeatTick() override
    {
        if (next < path.size()) cursor = path[next++];
        return 0;
    }
    void GetCursorPosition(gCPoint* out) override { *out = cursor; }
    // The button goes down at start and stays down along the path, then comes up.
    void Press(gCPoint start, std::vector<gCPoint> moves)
    {
        cursor = start;
        path = std::move(moves);
        next = 0;
    }

    gCPoint cursor{};
    std::vector<gCPoint> path;
    size_t next = 0;
};

class TestRoot : public CBackdrop {
public:
    CWidget* GetRolloverWidget() const override { return rollover; }
    CWidget* rollover = nullptr;
};

// Records the values the control reports.
class ValueOwner : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message == kMsgControlValueChanged) values.push_back(*reinterpret_cast<const float*>(value));
        return 0;
    }
    std::vector<float> values;
};

// The control's sub-tree as the resources give it (press area 4141, name 4143, read-out 4144) inside
// a root, the control widget at (100, 100).
struct DialTree {
    // Tweens run on this clock.
    platform::FakeClock clock;
    platform::ScopedService<platform::Clock> clockService{clock};
    ShellServices services;
    PressApp app;
    TestRoot root;
    CWidget* control = new CWidget;
    CWidget* area = new CWidget;
    CTxWidget* readout = new CTxWidget;
    ValueOwner owner;

    DialTree()
    {
        EXPECT_EQ(root.SetSize(400, 300, 0), 0);
        root.SetShown(1, 0);
        root.EnableEvents(eLButtonEvent | eHeartbeatEvent);
        control->SetID(4140);
        EXPECT_EQ(control->SetSize(54, 80, 0), 0);
        EXPECT_EQ(control->SetPosition(100, 100, 0), 0);
        control->SetShown(1, 0);
        control->EnableEvents(eLButtonEvent | eHeartbeatEvent);
        EXPECT_EQ(root.InsertChild(control, 0), 0);
        readout->SetID(kDialReadoutId);
        EXPECT_EQ(readout->SetSize(54, 16, 0), 0);
        EXPECT_EQ(readout->SetPosition(0, 64, 0), 0);
        readout->SetShown(1, 0);
        EXPECT_EQ(control->InsertChild(readout, 0), 0);
        area->SetID(kDialPressAreaId);
        EXPECT_EQ(area->SetSize(54, 16, 0), 0);
        EXPECT_EQ(area->SetPosition(0, 64, 0), 0);
        area->SetShown(1, 0);
        area->SetOpaqueThreshold(1);
        EXPECT_EQ(control->InsertChild(area, 0), 0);
    }
    // A left press at a root point, dispatched as the window does; answers the widget that took it.
    CWidget* PressAt(gCPoint at)
    {
        CWidget* handler = nullptr;
        (void)root.DispatchLButtonDown(&handler, &at);
        return handler;
    }
    // A press on the area under the read-out (or the icon) moved by the vertical offsets.
    void PressArea(const std::vector<int32_t>& offsets)
    {
        const gCPoint start = RootOf(area, gCPoint{27, 8});
        std::vector<gCPoint> path;
        for (int32_t dy : offsets) path.push_back(gCPoint{start.x, start.y + dy});
        app.Press(start, path);
        EXPECT_EQ(PressAt(start), area);
    }
    // The root point at fraction f of a turn (0 at the top, clockwise) on a 50 x 50 disc.
    static gCPoint OnDisc(CWidget* disc, float f, float radius = 20.0f)
    {
        const double theta = 2.0 * std::numbers::pi * (double(f) - 0.5);
        gCPoint p{int32_t(std::lround(25.0 - radius * std::sin(theta))), int32_t(std::lround(25.0 + radius * std::cos(theta)))};
        disc->LocalToRootPoint(p);
        return p;
    }
    // The press point in root coordinates of a local point of w.
    static gCPoint RootOf(CWidget* w, gCPoint local)
    {
        w->LocalToRootPoint(local);
        return local;
    }
};

} // namespace tztest
