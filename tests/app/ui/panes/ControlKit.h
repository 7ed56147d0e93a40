#pragma once
// What the control tests share: an application whose pointer a test scripts (the button stays held
// for a number of heartbeat ticks), a fake clock, a root widget with a resource file holding the
// toggle's state texts, solid images in place of the controls' image resources, and an owner that
// records the messages its controls send.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/Clock.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"

namespace controltest {

class ScriptedApp : public tztest::TestApp {
public:
    bool IsPrimaryButtonHeld() override { return !secondary && held > 0; }
    bool IsSecondaryButtonHeld() override { return secondary && held > 0; }
    void GetCursorPosition(gCPoint* out) override { *out = cursor; }
    void UpdateWidgetCursor() override {}
    int32_t RunHeartbeatTick() override
    {
        --held;
        ++ticks;
        if (root) deepestCapture = std::max(deepestCapture, root->captureStack.Count());
        return 0;
    }

    int32_t held = 0; // ticks the button stays down
    bool secondary = false;
    gCPoint cursor{};
    int32_t ticks = 0;
    CBackdrop* root = nullptr;
    int32_t deepestCapture = 0;
};

// The owner pane: records every message; answers pressAnswer to the press messages.
class RecordingOwner : public gCCmdTarget {
public:
    struct Entry {
        uint32_t message = 0;
        gCCmdTarget* sender = nullptr;
        int64_t value = 0;
        gCPoint point{};
        float number = 0.0f;
    };
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t) override
    {
        Entry e{message, sender, value};
        if (message == kMsgControlPressed || message == kMsgControlReleased || message == kMsgControlRightPressed ||
            message == kMsgControlRightReleased)
            e.point = *gMessagePointer<gCPoint>(value);
        if (message == kMsgControlValueChanged) e.number = *gMessagePointer<float>(value);
        log.push_back(e);
        return message == kMsgControlPressed || message == kMsgControlRightPressed ? pressAnswer : 0;
    }
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> m;
        for (const Entry& e : log) m.push_back(e.message);
        return m;
    }

    std::vector<Entry> log;
    int32_t pressAnswer = 0;
};

// A widget that takes the pointer where its frame is.
class PaintedButton : public CWidget {
public:
    uint32_t GetTypeCode() const override { return gFourCC("tstb"); }
    int32_t HitTest(const gCPoint*) override { return 1; }
};

// A solid image of that size and colour.
inline CImage* SolidImage(int32_t w, int32_t h, uint32_t colour)
{
    auto* image = new CImage(w, h);
    CImNav(image, nullptr).Fill(colour);
    return image;
}

inline uint32_t PixelOf(CImageBase* image, int32_t x, int32_t y)
{
    CImNav nav(image, nullptr);
    return nav.Row(y) ? nav.Row(y)[x] : 0;
}

struct ControlKit : ::testing::Test {
    static constexpr uint32_t kNormalColour = 0xFF2060A0u;
    static constexpr uint32_t kHighlightColour = 0xFFE0C040u;
    static constexpr uint32_t kFrameColour = 0xFF808890u;

    ControlKit()
    {
        (void)root.SetSize(400, 300, 0);
        root.frameRect = {0, 0, 400, 300};
        root.SetShown(1, 0);
        app.root = &root;
        // The toggle's state texts, as the application's resource file holds them.
        tztest::GrfBuilder grf;
        tztest::Bytes texts;
        tztest::PutU32(texts, 0);
        tztest::PutU32(texts, 2);
        tztest::PutLine(texts, u"Off");
        tztest::PutLine(texts, u"On");
        grf.Chunk(tztest::FourCC("txlt"), 4163, u"ToggleStates", texts);
        const gCFRef file(gCString::FromUtf8(dir.Put("controls.grf", grf.bytes)));
        EXPECT_EQ(app.systemResourceFile.Open(&file, gCFile::kAccessRead), kResultSuccess);
        EXPECT_EQ(app.systemResourceIndex.Build(&app.systemResourceFile), kResultSuccess);
        gSetResourceFallback(kResourceFallbackApplication, &app.systemResourceFile, &app.systemResourceIndex);
        PutImages();
    }
    ~ControlKit() override
    {
        root.captureStack.Release();
        root.rolloverWidget = nullptr;
    }

    // The looks of the free button (4121, 4122); the field tests put their frame (4132) themselves.
    static void PutImages()
    {
        PutImage(4121, SolidImage(30, 20, kNormalColour));
        PutImage(4122, SolidImage(30, 20, kHighlightColour));
    }
    // The application's image pool keeps an image by its own id.
    static void PutImage(int32_t id, CImage* image)
    {
        image->SetID(id);
        EXPECT_EQ(gAddCachedImageResource(id, image), kResultSuccess) << id;
    }

    // The application's text of that id.
    void PutText(int32_t id, std::u16string_view text)
    {
        tztest::Bytes bytes;
        tztest::PutStringRecord(bytes, uint32_t(id), u"", text);
        const gCFRef ref(gCString::FromUtf8(dir.Put("texts" + std::to_string(id) + ".gsf", bytes)));
        gCFile file;
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        EXPECT_EQ(app.stringTable.ReadFromStream(&file, 1), kResultSuccess);
    }

    // A new shown widget of that kind in front of parent's children, placed at frame.
    template <class W>
    W* Add(CWidget* parent, const gCRect& frame, int32_t id)
    {
        W* w = new W();
        w->SetID(id);
        w->SetShown(1, 0);
        EXPECT_EQ(parent->InsertChild(w, 0), kResultSuccess);
        // Placed as a resource would place it, so that a later resize keeps the position.
        w->placement.xpos = float(frame.left);
        w->placement.ypos = float(frame.top);
        w->placement.xsiz = float(frame.right - frame.left);
        w->placement.ysiz = float(frame.bottom - frame.top);
        w->frameRect = frame;
        w->extentRect = {0, 0, frame.right - frame.left, frame.bottom - frame.top};
        (void)w->Prepare();
        return w;
    }

    // A left (or right) press in root coordinates, held for ticks heartbeat ticks, that ends over
    // the widget release (null: over nothing).
    CWidget* Press(gCPoint at, int32_t ticks, CWidget* releaseOver, bool secondary = false)
    {
        app.held = ticks;
        app.secondary = secondary;
        app.cursor = at;
        root.rolloverWidget = releaseOver;
        CWidget* handledBy = nullptr;
        if (secondary) (void)root.DispatchRButtonDown(&handledBy, &at);
        else (void)root.DispatchLButtonDown(&handledBy, &at);
        return handledBy;
    }

    tztest::TempDir dir{"controls"};
    tztest::ShellServices services;
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockSlot{clock};
    ScriptedApp app;
    CBackdrop root;
    RecordingOwner owner;
};

} // namespace controltest
