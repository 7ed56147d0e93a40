// The controls' sub-trees of the program's resource file bind to their controls.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/panes/CTZ2Checkbox.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/panes/CTZ2ToggleControl.h"
#include "framework/core/gCBasePath.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/widgets/classes/CImWidget.h"
#include "tests/app/ui/panes/ControlKit.h"

namespace {

struct ControlResourcesTest : ::testing::Test {
    ControlResourcesTest()
    {
        (void)root.SetSize(400, 300, 0);
        root.frameRect = {0, 0, 400, 300};
        root.SetShown(1, 0);
        const std::filesystem::path path = std::filesystem::path(TINTORA_BINARY_DIR) / "bin/Resources/system.grf";
        const gCFRef file(gCString::FromUtf8(path.string()));
        EXPECT_EQ(app.systemResourceFile.Open(&file, gCFile::kAccessRead), kResultSuccess) << path;
        EXPECT_EQ(app.systemResourceIndex.Build(&app.systemResourceFile), kResultSuccess);
        gSetResourceFallback(kResourceFallbackApplication, &app.systemResourceFile, &app.systemResourceIndex);
    }
    ~ControlResourcesTest() override { gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr); }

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

    tztest::ShellServices services;
    platform::BuiltinImageCodecs codecs; // the pictures are PNG files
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
    EXPECT_EQ(toggle.Attach(toggleWidget, &owner, nullptr, -1), kResultSuccess);
    EXPECT_GE(toggleWidget->GetWidth(), 54);
    float on = 1.0f;
    EXPECT_EQ(toggle.OnMessage(kMsgControlValue, &owner, gMessageValue(&on), kMessageCommand), kResultSuccess);
    EXPECT_EQ(toggle.GetRow(), 1);

    CTZ2Checkbox box;
    CWidget* boxWidget = Make<CWidget>(4100);
    ASSERT_NE(boxWidget, nullptr);
    EXPECT_EQ(box.Attach(boxWidget, &owner, nullptr, -1), kResultSuccess);
    auto* mark = dynamic_cast<CImWidget*>(boxWidget->FindById(kCheckBoxMarkId));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->GetImageList(), nullptr);
    EXPECT_EQ(mark->GetImageList()->Count(), 2);

    CTZ2TextEdit field;
    CImWidget* fieldWidget = Make<CImWidget>(4130);
    ASSERT_NE(fieldWidget, nullptr);
    EXPECT_EQ(field.Attach(fieldWidget, &owner, nullptr, -1), kResultSuccess);
    EXPECT_NE(field.GetLabelWidget(), nullptr);
}

} // namespace
