// The controls' sub-trees of the program's resource file bind to their controls, and a click on a
// control's label or mark is a click on the control.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/ui/panes/CTZ2Checkbox.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/panes/CTZ2ToggleControl.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/panes/ControlKit.h"

namespace {

// The root is a 400 x 300 backdrop that is shown and takes rollover, and it is set as the app's
// root. The resource file is opened from the build's binary directory, indexed, and installed as
// the application fallback, so CreateByID can find the controls' sub-trees and pictures.
struct ControlResourcesTest : ::testing::Test {
    ControlResourcesTest()
    {
        (void)root.SetSize(400, 300, 0);
        root.frameRect = {0, 0, 400, 300};
        root.SetShown(1, 0);
        root.SetRolloverEnabled(1);
        app.root = &root;
        const std::filesystem::path path = std::filesystem::path(TINTORA_BINARY_DIR) / "bin/Resources/system.grf";
        const gCFRef file(gCString::FromUtf8(path.string()));
        EXPECT_EQ(app.systemResourceFile.Open(&file, gCFile::kAccessRead), kResultSuccess) << path;
        EXPECT_EQ(app.systemResourceIndex.Build(&app.systemResourceFile), kResultSuccess);
        gSetResourceFallback(kResourceFallbackApplication, &app.systemResourceFile, &app.systemResourceIndex);
        // Image resources are identified through the codecs' type tables, which the application
        // builds as it starts.
        EXPECT_EQ(gBuildImageFileTypes(), kResultSuccess);
    }
    // Captures and the rollover pointer are released before the root goes away. The type tables
    // and the fallback are cleared so no later test reaches this fixture's resource file.
    ~ControlResourcesTest() override
    {
        root.captureStack.Release();
        root.rolloverWidget = nullptr;
        gFreeFileTypeTables();
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
    }

    // Builds the resource with this id and inserts it into the root. When CreateByID fails it
    // records a failure and returns null, and callers ASSERT on the result.
    template <class W>
    W* Make(int32_t id)
    {
        W* w = W::CreateByID(id, nullptr, nullptr);
        EXPECT_NE(w, nullptr) << id;
        if (w) {
            EXPECT_EQ(root.InsertChild(w, 0), kResultSuccess);
        }
        return w;
    }

    // Presses and releases the left button over the middle of the widget, finding the widget under
    // the pointer as the backdrop does.
    void ClickOn(CWidget* w)
    {
        // The centre is in the parent's coordinates and is turned into root coordinates. The
        // cursor is then set and rollover updated, so the widget hit is whichever one the root
        // finds under the point.
        gCPoint at = w->frameRect.Centre();
        if (w->parent) w->parent->LocalToRootPoint(at);
        app.cursor = at;
        (void)root.UpdateRollover();
        app.held = 2;
        CWidget* handledBy = nullptr;
        (void)root.DispatchLButtonDown(&handledBy, &at);
    }

    tztest::ShellServices services;
    platform::BuiltinImageCodecs codecs; // the pictures are PNG files
    // Installs `codecs` as the ImageCodecs service for the fixture's lifetime. It is declared
    // after `codecs`, so it is destroyed before them.
    platform::ScopedService<platform::ImageCodecs> codecSlot{codecs};
    controltest::ScriptedApp app;
    CBackdrop root;
    controltest::RecordingOwner owner;
};

TEST_F(ControlResourcesTest, EverySubTreeBindsToItsControl)
{
    CTZ2ToggleControl toggle;
    CWidget* toggleWidget = Make<CWidget>(4160);
    ASSERT_NE(toggleWidget, nullptr);
    // The sub-tree with id 4160 binds to the toggle and is at least 54 pixels wide.
    EXPECT_EQ(toggle.Attach(toggleWidget, &owner, nullptr, -1), kResultSuccess);
    EXPECT_GE(toggleWidget->GetWidth(), 54);
    float on = 1.0f;
    EXPECT_EQ(toggle.OnMessage(kMsgControlValue, &owner, gMessageValue(&on), kMessageCommand), kResultSuccess);
    // Sending a value of 1.0 moves the toggle to row 1.
    EXPECT_EQ(toggle.GetRow(), 1);

    CTZ2Checkbox box;
    CWidget* boxWidget = Make<CWidget>(4100);
    ASSERT_NE(boxWidget, nullptr);
    EXPECT_EQ(box.Attach(boxWidget, &owner, nullptr, -1), kResultSuccess);
    auto* mark = dynamic_cast<CImWidget*>(boxWidget->FindById(kCheckBoxMarkId));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->GetImageList(), nullptr);
    // The check box's mark from sub-tree 4100 carries a list of two images.
    EXPECT_EQ(mark->GetImageList()->Count(), 2);

    CTZ2TextEdit field;
    CImWidget* fieldWidget = Make<CImWidget>(4130);
    ASSERT_NE(fieldWidget, nullptr);
    EXPECT_EQ(field.Attach(fieldWidget, &owner, nullptr, -1), kResultSuccess);
    // The text-edit sub-tree 4130 gives the field a label widget.
    EXPECT_NE(field.GetLabelWidget(), nullptr);
}

TEST_F(ControlResourcesTest, AClickOnALabelOrMarkIsAClickOnTheControl)
{
    CTZ2FreeButton button;
    CImWidget* buttonWidget = Make<CImWidget>(4120);
    ASSERT_NE(buttonWidget, nullptr);
    ASSERT_EQ(button.Attach(buttonWidget, &owner, nullptr, -1), kResultSuccess);
    CTZ2Checkbox box;
    CWidget* boxWidget = Make<CWidget>(4100);
    ASSERT_NE(boxWidget, nullptr);
    // The check box is moved to y 100 and the toggle to y 200, so each click's point falls on one
    // control only.
    ASSERT_EQ(boxWidget->SetPosition(0, 100, 0), kResultSuccess);
    ASSERT_EQ(box.Attach(boxWidget, &owner, nullptr, -1), kResultSuccess);
    CTZ2ToggleControl toggle;
    CWidget* toggleWidget = Make<CWidget>(4160);
    ASSERT_NE(toggleWidget, nullptr);
    ASSERT_EQ(toggleWidget->SetPosition(0, 200, 0), kResultSuccess);
    ASSERT_EQ(toggle.Attach(toggleWidget, &owner, nullptr, -1), kResultSuccess);
    CWidget* toggleButton = toggleWidget->FindById(kToggleButtonId);
    ASSERT_NE(toggleButton, nullptr);

    const struct {
        const char* what;
        CWidget* clicked;
        gCCmdTarget* control;
        uint32_t message;
    } cases[] = {
        {"free button's label", buttonWidget->FindById(kFreeButtonLabelId), &button, kMsgControlReleased},
        {"check box's mark", boxWidget->FindById(kCheckBoxMarkId), &box, kMsgCheckBoxClicked},
        {"check box's label", boxWidget->FindById(kCheckBoxLabelId), &box, kMsgCheckBoxClicked},
        {"toggle's state text", toggleButton->FindById(kFreeButtonLabelId), &toggle, kMsgControlValueChanged},
    };
    // Only the last logged message is checked, because a press can log more than one message
    // before the release.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.clicked, nullptr);
        owner.log.clear();
        ClickOn(c.clicked);
        ASSERT_FALSE(owner.log.empty());
        EXPECT_EQ(owner.log.back().message, c.message);
        EXPECT_EQ(owner.log.back().sender, c.control);
    }
}

// The read-out is made with a short text; a longer value must neither be cut off nor sit off the
// dial's middle.
TEST_F(ControlResourcesTest, TheDialReadoutShowsItsWholeValueUnderTheDialsMiddle)
{
    CTZ2RadialControl dial;
    CWidget* dialWidget = Make<CWidget>(4140);
    ASSERT_NE(dialWidget, nullptr);
    ASSERT_EQ(dial.Attach(dialWidget, &owner, nullptr, -1), kResultSuccess);
    auto* readout = dynamic_cast<CTxWidget*>(dialWidget->FindById(kDialReadoutId));
    ASSERT_NE(readout, nullptr);
    int32_t previousWidth = 0;
    // Each larger value gives a wider readout. The readout matches its image's width and is
    // centred to within 1 pixel: a 30-wide readout on a 100-wide dial sits at 35..65, and 35 + 65
    // - 100 = 0.
    for (float value : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(dial.OnMessage(kMsgControlValue, &owner, gMessageValue(&value), kMessageCommand), kResultSuccess);
        ASSERT_NE(readout->GetImage(), nullptr);
        EXPECT_EQ(readout->GetWidth(), readout->GetImage()->width);
        EXPECT_GT(readout->GetWidth(), previousWidth);
        EXPECT_LE(std::abs(readout->frameRect.left + readout->frameRect.right - dialWidget->GetWidth()), 1);
        previousWidth = readout->GetWidth();
    }
}

// The slices' middles are tiled from their top left: a picture that changes along them shows stripes
// down a tall panel, and a button higher than its looks repeats their top edge at its bottom.
TEST_F(ControlResourcesTest, PanelFramesAndButtonLooksStretchWithoutSeams)
{
    std::unique_ptr<CImage> frame(CImage::CreateByID(4151, nullptr, nullptr));
    ASSERT_NE(frame, nullptr);
    CImage panel(200, 300);
    // The nine-slice picture with id 4151 is drawn over a 200 x 300 image. Rows 60 to 239 must
    // match row 150 at column 0 and at column 100.
    ASSERT_EQ(gDrawNineSlice(&panel, frame.get(), true), kResultSuccess);
    CImNav nav(&panel, nullptr);
    for (int32_t y = 60; y < 240; ++y) {
        EXPECT_EQ(nav.Row(y)[0], nav.Row(150)[0]) << "left edge, row " << y;
        EXPECT_EQ(nav.Row(y)[100], nav.Row(150)[100]) << "middle, row " << y;
    }

    for (int32_t lookId : {4121, 4122}) {
        std::unique_ptr<CImage> look(CImage::CreateByID(lookId, nullptr, nullptr));
        ASSERT_NE(look, nullptr) << lookId;
        // The free buttons of the controls and the paper panes; the paper box's are text fields.
        CWidget* buttons[] = {Make<CImWidget>(4120), Make<CImWidget>(4162), Make<CImWidget>(50000),
                              Make<CTxEdWidget>(100730), Make<CTxEdWidget>(100731), Make<CTxEdWidget>(100732)};
        for (CWidget* button : buttons) {
            ASSERT_NE(button, nullptr);
            // Each button is exactly as tall as each look, so no tiled middle rows are needed.
            EXPECT_EQ(button->GetHeight(), look->height) << "button " << button->GetID() << ", look " << lookId;
        }
    }
}

} // namespace
