// Every held control of the shipped interface runs from its press to where its button came up, as a
// busy program finds the drag: once with a large first move made before the handler looks at the
// pointer and the button up after its last look (a quick release), once with the moves and the
// release all queued before the handler runs and the pointer gone on beyond the release. A way that
// passed a control's click slack is a drag, never a click's prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/paint/CLayerManager.h"
#include "app/tools/engine/CToolBase.h"
#include "app/ui/colour/CColPick.h"
#include "app/ui/layers/CTZ2ToolControls.h"
#include "app/ui/layers/CTZ2ToolPicker.h"
#include "app/ui/layers/CTZ3LayerInfo.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PieWidget.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "framework/core/gMessages.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

constexpr uint32_t kDial = 3000000160u;

// The document: a tool of one dial, a tool size, the layers the layer information asks about and the
// colour; the commands it is sent are kept.
struct Document {
    float toolSize = 0.5f;
    std::vector<float> sizes;
    std::map<uint32_t, float> properties{{kDial, 0.25f}};
    float opacity = 1.0f;
    std::vector<float> opacities;
    std::vector<uint32_t> colours;

    int32_t Answer(uint32_t message, int64_t value, int32_t isCommand)
    {
        switch (message) {
        case kMsgToolSize:
            if (isCommand) sizes.push_back(toolSize = *gMessagePointer<float>(value));
            else *gMessagePointer<float>(value) = toolSize;
            return 0;
        case kMsgToolListProperties:
            if (!isCommand) (void)gMessagePointer<gCArray<CToolProperty*>>(value)->Add(new CToolProperty(kDial, kPropertyDial));
            return 0;
        case kMsgToolProperty: {
            auto* record = gMessagePointer<CToolPropertyValue>(value);
            if (isCommand) properties[record->textId] = record->value;
            else record->value = properties[record->textId];
            return 0;
        }
        case kMsgGetLayerCount:
            if (!isCommand) *gMessagePointer<int32_t>(value) = 2;
            return 0;
        case kMsgGetLayerGroupState:
            if (!isCommand) gMessagePointer<LayerGroupStateQuery>(value)->state.kind = kLayerKindPaint;
            return 0;
        case kMsgLayerOpacity:
            if (isCommand) opacities.push_back(gMessagePointer<LayerValueRecord>(value)->floatValue);
            else gMessagePointer<LayerValueRecord>(value)->floatValue = opacity;
            return 0;
        case kMsgLayerName:
            if (!isCommand) (void)gMessagePointer<LayerNameRecord>(value)->name->Assign(gCString(u"Sketch"));
            return 0;
        case kMsgColourChanged:
            if (isCommand) colours.push_back(uint32_t(value));
            return 0;
        default: return 0;
        }
    }
};

struct HeldControls : ::testing::Test {
    HeldControls()
    {
        s.backbone.onMessage = [this](uint32_t m, int64_t v, int32_t c) { return document.Answer(m, v, c); };
        EXPECT_EQ(s.Build(), kResultSuccess);
        s.backdrop->paneFadesOn = 0;
        // The tool with its dial reaches the panes as the program selects it.
        (void)s.backdrop->OnMessage(kMsgToolSelected, &s.backbone, 4900, 1);
        // The layer information is made on first use, into the main window's backdrop.
        EXPECT_EQ(s.backdrop->ShowLayerInfo(1, nullptr, 600, 300), 0);
        if (s.backdrop->layerInfo) (void)s.backdrop->layerInfo->Hide(0, 0, 0);
        // Made once the interface stands: the panes go into the backdrop's window, not this one.
        window.emplace(s.stage.app, s.stage.services);
    }
    // A press on w at its local point, then the way from there (offsets on the screen, the last one
    // where the button comes up), the pointer then gone on to beyond; the prompt is asked about after.
    void Drag(CWidget* w, gCPoint local, const std::vector<gCPoint>& way, gCPoint beyond, bool queued)
    {
        // Presses come apart in time: no double click.
        s.stage.clock.Advance(2000);
        gCPoint press = local;
        w->LocalToScreenPoint(press);
        std::vector<gCPoint> points{press};
        for (gCPoint d : way) points.push_back(press + d);
        tztest::ScriptBusyDrag(s.stage.app, *window, points, press + beyond, queued);
        gCPoint at = local;
        w->LocalToRootPoint(at);
        CWidget* handledBy = nullptr;
        EXPECT_EQ(s.backdrop->DispatchLButtonDown(&handledBy, &at), 0);
        window->Drain();
    }
    // A click held still at a screen point that lies over w: what the release point alone gives.
    void ClickAt(CWidget* w, gCPoint onScreen)
    {
        gCPoint local = onScreen;
        w->ScreenToLocalPoint(local);
        Drag(w, local, {{0, 0}}, {0, 0}, false);
    }
    bool PromptShown() const { return s.backdrop->stringPrompt && s.backdrop->stringPrompt->IsShown(); }
    CTZ3LayerInfo* LayerInfo()
    {
        EXPECT_EQ(s.backdrop->ShowLayerInfo(1, nullptr, 600, 300), 0);
        return dynamic_cast<CTZ3LayerInfo*>(s.backdrop->layerInfo);
    }

    Document document;
    backdropkit::BackdropStage s;
    std::optional<tztest::QueuedPointerWindow> window;
};

TEST_F(HeldControls, EachRunsFromItsPressToWhereItsButtonCameUp)
{
    ASSERT_TRUE(window->made);
    auto* picker = dynamic_cast<CTZ2ToolPicker*>(s.backdrop->toolPicker);
    auto* controls = dynamic_cast<CTZ2ToolControls*>(s.backdrop->toolControls);
    auto* colours = dynamic_cast<CColPick*>(s.backdrop->colourPicker);
    ASSERT_TRUE(picker && controls && colours);
    ASSERT_GE(controls->controls.Count(), 1);
    auto* dial = dynamic_cast<CTZ2RadialControl*>(controls->controls[0]);
    ASSERT_TRUE(dial && dial->pie);

    struct Row {
        const char* what;
        std::function<void(bool queued)> run;
    };
    const Row rows[] = {
        {"tool size", [&](bool queued) {
             // 19 px right: the first 2 px are the click's slack, then 4 % per 2 px.
             CWidget* preview = picker->root->FindById(CTZ2ToolPicker::kPreviewId);
             ASSERT_NE(preview, nullptr);
             document.toolSize = 0.5f;
             Drag(preview, {10, preview->GetHeight() / 2}, {{9, 0}, {15, 0}, {19, 0}}, {60, 0}, queued);
             ASSERT_FALSE(document.sizes.empty());
             EXPECT_FLOAT_EQ(document.sizes.back(), 0.82f);
             EXPECT_FALSE(PromptShown());
         }},
        {"dial read-out", [&](bool queued) {
             // 29 px up: the first 4 px are the click's slack, then 1 % per pixel.
             CWidget* area = dial->GetWidget()->FindById(kDialPressAreaId);
             ASSERT_NE(area, nullptr);
             document.properties[kDial] = 0.25f;
             (void)dial->pie->SetValue(0.25f, 0);
             Drag(area, {area->GetWidth() / 2, area->GetHeight() / 2}, {{0, -12}, {0, -20}, {0, -29}}, {0, -70}, queued);
             EXPECT_NEAR(document.properties[kDial], 0.49f, 1e-5f);
             EXPECT_FALSE(PromptShown());
         }},
        {"dial turn", [&](bool queued) {
             // Round the dial clockwise from the left to the right: the value where the button came up.
             CTZ2PieWidget* pie = dial->pie;
             const gCPoint c{pie->GetWidth() / 2, pie->GetHeight() / 2};
             const int32_t r = pie->GetWidth() / 2 - 4;
             const gCPoint left{c.x - r, c.y}, top{c.x, c.y - r}, right{c.x + r, c.y}, below{c.x + r / 2, c.y + r - 3};
             (void)pie->SetValue(0.0f, 0);
             Drag(pie, left, {top - left, right - left, below - left}, {-r, r}, queued);
             EXPECT_NEAR(document.properties[kDial], dial->pie->ValueAtPoint(below), 1e-5f);
         }},
        {"colour arc", [&](bool queued) {
             CWidget* arc = colours->arc;
             gCPoint release{arc->GetWidth() - 40, arc->GetHeight() - 70};
             arc->LocalToScreenPoint(release);
             ClickAt(arc, release);
             const uint32_t expected = document.colours.back();
             const gCPoint press{arc->GetWidth() - 70, arc->GetHeight() - 30};
             gCPoint from = press;
             arc->LocalToScreenPoint(from);
             Drag(arc, press, {{20, -60}, {40, -45}, release - from}, {-30, -30}, queued);
             EXPECT_EQ(document.colours.back(), expected);
         }},
        {"colour slider", [&](bool queued) {
             CWidget* strip = colours->slider->parent->GetChild(0);
             gCPoint release{strip->GetWidth() / 2, strip->GetHeight() / 3};
             strip->LocalToScreenPoint(release);
             ClickAt(strip, release);
             const uint32_t expected = document.colours.back();
             const gCPoint press{strip->GetWidth() / 2, strip->GetHeight() - 4};
             gCPoint from = press;
             strip->LocalToScreenPoint(from);
             Drag(strip, press, {{0, -20}, {0, -40}, release - from}, {0, 40}, queued);
             EXPECT_EQ(document.colours.back(), expected);
         }},
        {"layer opacity", [&](bool queued) {
             // Out 12 px and back to the handle's middle: a drag, to where the button came up.
             CTZ3LayerInfo* info = LayerInfo();
             ASSERT_NE(info, nullptr);
             CWidget* handle = info->root->FindById(CTZ3LayerInfo::kOpacityHandleId);
             ASSERT_NE(handle, nullptr);
             document.opacities.clear();
             const int32_t w = handle->GetWidth();
             Drag(handle, {1, handle->GetHeight() / 2}, {{12, 0}, {20, 0}, {w / 2 - 1, 0}}, {60, 0}, queued);
             ASSERT_EQ(document.opacities.size(), 1u);
             EXPECT_FLOAT_EQ(document.opacities.back(), float(w / 2) / float(w));
             EXPECT_FALSE(PromptShown());
         }},
        {"text selection", [&](bool queued) {
             // From before the name's first letter to beyond its last: all of it.
             CTZ3LayerInfo* info = LayerInfo();
             ASSERT_NE(info, nullptr);
             auto* field = dynamic_cast<CTxEdWidget*>(info->root->FindById(CTZ3LayerInfo::kNameFieldId)->FindById(kControlLabelId));
             ASSERT_NE(field, nullptr);
             (void)field->SetText(gCString(u"Sketch"), 1, 0);
             const int32_t y = field->GetHeight() / 2;
             Drag(field, {1, y}, {{10, 0}, {20, 0}, {field->GetWidth() - 2, 0}}, {0, 0}, queued);
             EXPECT_EQ(field->GetAnchor(), 0);
             EXPECT_EQ(field->GetCaret(), 6);
         }},
    };
    for (const Row& row : rows) {
        for (bool queued : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << (queued ? ", all queued" : ", first move taken"));
            row.run(queued);
            if (s.backdrop->stringPrompt && s.backdrop->stringPrompt->IsShown()) (void)s.backdrop->stringPrompt->Hide(0, 0, 0);
            if (s.backdrop->layerInfo && s.backdrop->layerInfo->IsShown()) (void)s.backdrop->layerInfo->Hide(0, 0, 0);
            EXPECT_EQ(s.backdrop->captureStack.Count(), 0);
        }
    }
}

} // namespace
