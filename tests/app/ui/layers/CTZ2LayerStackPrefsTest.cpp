#include <gtest/gtest.h>

#include <utility>

#include "app/document/CPreferencesFile.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "framework/core/gCMemFile.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

using backdropkit::BackdropStage;

// The panel's bottom edge goes into the preferences at the end of a session and places the panel
// again at the next start, above the colour picker.
TEST(CTZ2LayerStackPreferences, TheBottomEdgeSurvivesARestart)
{
    gCMemFile written;
    int32_t bottom = 0;
    {
        BackdropStage s;
        ASSERT_EQ(s.Build(), kResultSuccess);
        auto* panel = dynamic_cast<CTZ2LayerStack*>(s.backdrop->layerStack);
        ASSERT_NE(panel, nullptr);
        (void)panel->root->SetY(300, 0);
        bottom = panel->root->frameRect.bottom;
        CPreferencesFile file(s.backbone, *s.backdrop);
        ASSERT_EQ(file.Write(written), kResultSuccess);
    }
    BackdropStage s;
    ASSERT_EQ(s.Build(), kResultSuccess);
    auto* panel = dynamic_cast<CTZ2LayerStack*>(s.backdrop->layerStack);
    ASSERT_NE(panel, nullptr);
    // A colour picker stand-in 200 px high at the window's bottom.
    CTZ2Pane picker;
    CWidget pickerRoot;
    (void)pickerRoot.SetSize(200, 200, 0);
    picker.root = &pickerRoot;
    CTZ2Pane* realPicker = std::exchange(s.backdrop->colourPicker, &picker);
    ASSERT_EQ(written.Seek(0), 0);
    CPreferencesFile file(s.backbone, *s.backdrop);
    EXPECT_EQ(file.Apply(written), kResultSuccess);
    EXPECT_EQ(panel->root->frameRect.bottom, bottom);
    s.backdrop->colourPicker = realPicker;
}

// A damaged file's edge, however far outside the window, places the panel inside it.
TEST(CTZ2LayerStackPreferences, AnEdgeOutsideTheWindowIsKeptInside)
{
    BackdropStage s;
    ASSERT_EQ(s.Build(), kResultSuccess);
    auto* panel = dynamic_cast<CTZ2LayerStack*>(s.backdrop->layerStack);
    ASSERT_NE(panel, nullptr);
    for (const int32_t bottom : {INT32_MIN, -1, INT32_MAX}) {
        SCOPED_TRACE(bottom);
        gCMemFile prefs;
        ASSERT_EQ(prefs.WriteUInt32(CPreferencesFile::kChunkLayerStackBottom), 0);
        ASSERT_EQ(prefs.WriteUInt64(4), 0);
        ASSERT_EQ(prefs.WriteInt32(bottom), 0);
        ASSERT_EQ(prefs.Seek(0), 0);
        CPreferencesFile file(s.backbone, *s.backdrop);
        EXPECT_EQ(file.Apply(prefs), kResultSuccess);
        EXPECT_GE(panel->root->frameRect.top, 0);
        EXPECT_LE(panel->root->frameRect.bottom, s.backdrop->GetHeight());
    }
}

} // namespace
