#include "app/ui/colour/CColPick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CCoWidget.h"
#include "tests/app/ui/colour/ColPickKit.h"
#include "tests/app/ui/panes/PopupKit.h"

namespace tztest {
namespace {

constexpr int64_t kModeItem0 = 3000000087;
constexpr int64_t kTracingItem = 3000000148;

uint32_t SwatchColour(CCoWidget* swatch)
{
    uint32_t c = 0;
    swatch->GetColour(&c);
    return c;
}

TEST(CColPickTest, CreationTakesTheDocumentsColour)
{
    PickerRig rig;
    CColPick& p = rig.picker;
    EXPECT_EQ(p.colour, 0xFF336699u);
    const gHLS hls = gRGBToHLS(0x336699u);
    EXPECT_EQ(p.hue, hls.hue);
    EXPECT_EQ(p.lightness, hls.lightness);
    EXPECT_EQ(p.saturation, hls.saturation);
    EXPECT_EQ(SwatchColour(p.swatch), 0xFF336699u);
    EXPECT_EQ(SwatchColour(p.collapsedSwatch), 0xFF336699u);
    EXPECT_EQ(p.GetMode(), kColPickLightnessSlider);
    EXPECT_EQ(p.swatch->GetOpaqueThreshold(), 250);
}

TEST(CColPickTest, NobodyAnsweringKeepsTheInitialColour)
{
    PickerRig rig(false);
    rig.document.answersColour = false;
    ASSERT_EQ(rig.picker.Create(nullptr, nullptr), 0);
    EXPECT_EQ(rig.picker.colour, 0xFF80A0FFu);
    EXPECT_NEAR(rig.picker.hue, 0.62467f, 1e-5f);
    EXPECT_NEAR(rig.picker.lightness, 0.75098f, 1e-5f);
    EXPECT_EQ(rig.picker.saturation, 1.0f);
}

// Colour changes: from elsewhere with a new colour the picker converts; its own echo and a colour
// it already holds do not convert again (the hue left in place shows it); a query changes nothing.
TEST(CColPickTest, ColourChangesConvertOnlyNewColoursFromOthers)
{
    struct Case {
        const char* name;
        bool fromPicker;
        bool sameColour;
        int32_t isCommand;
        bool converts;
    };
    const Case cases[] = {
        {"from the document", false, false, kMessageCommand, true},
        {"own echo", true, false, kMessageCommand, false},
        {"same colour", false, true, kMessageCommand, false},
        {"query", false, false, kMessageQuery, false},
    };
    for (const Case& c : cases) {
        PickerRig rig;
        CColPick& p = rig.picker;
        p.hue = 0.123f;
        const uint32_t before = p.colour;
        const uint32_t incoming = c.sameColour ? before : 0xFF00FF00u;
        gCCmdTarget* sender = c.fromPicker ? static_cast<gCCmdTarget*>(&p) : &rig.document;
        EXPECT_EQ(p.OnMessage(kMsgColourChanged, sender, int64_t(incoming), c.isCommand), 0) << c.name;
        EXPECT_EQ(p.colour, c.converts ? incoming : before) << c.name;
        EXPECT_EQ(p.hue, c.converts ? 1.0f / 3.0f : 0.123f) << c.name;
        EXPECT_EQ(SwatchColour(p.swatch), c.converts ? incoming : before) << c.name;
    }
}

TEST(CColPickTest, OtherMessages)
{
    PickerRig rig;
    CColPick& p = rig.picker;

    // The floating colour's choice goes to the document in the backdrop's name.
    EXPECT_EQ(p.OnMessage(kMsgFloatingColourChosen, nullptr, int64_t(0xFF123456u), kMessageCommand), 0);
    ASSERT_FALSE(rig.document.commands.empty());
    EXPECT_EQ(rig.document.commands.back().message, kMsgColourChanged);
    EXPECT_EQ(rig.document.commands.back().sender, rig.prompts.stage.backdrop);
    EXPECT_EQ(rig.document.commands.back().value, int64_t(0xFF123456u));

    // The value indicator's knob moves across its track.
    CWidget* knob = p.root->FindById(CColPick::kIndicatorKnobId);
    ASSERT_NE(knob, nullptr);
    float value = 0.5f;
    EXPECT_EQ(p.OnMessage(kMsgColourValue, nullptr, gMessageValue(&value), kMessageCommand), 0);
    EXPECT_EQ(knob->GetPosition().x, (knob->parent->GetWidth() - knob->GetWidth()) / 2);
    value = -1.0f; // asks the document, which keeps 0.5 too
    rig.document.colourValue = 1.0f;
    EXPECT_EQ(p.OnMessage(kMsgColourValue, nullptr, gMessageValue(&value), kMessageCommand), 0);
    EXPECT_EQ(knob->GetPosition().x, knob->parent->GetWidth() - knob->GetWidth());

    // Releasing the tracing label turns the tracing colour off.
    ASSERT_EQ(p.ownedControls.Count(), 1);
    rig.document.tracingFlag = 1;
    EXPECT_EQ(p.OnMessage(kMsgControlReleased, p.ownedControls.GetAt(0), 0, kMessageCommand), 0);
    EXPECT_EQ(rig.document.commands.back().message, kMsgTracingPickColour);
    EXPECT_EQ(rig.document.tracingFlag, 0);

    // The mode button opens menu 6500 and keeps the press from the button.
    EXPECT_EQ(p.OnMessage(kMsgControlPressed, p.modeButton, 0, kMessageCommand), 2);
    EXPECT_EQ(rig.menus.opened, std::vector<int32_t>{CColPick::kModeMenuId});
    CTZ2Button other;
    EXPECT_EQ(p.OnMessage(kMsgControlPressed, &other, 0, kMessageCommand), 0);
    EXPECT_EQ(rig.menus.opened.size(), 1u);
}

// The tracing-colour state shows only with a tracing image; the flag alone is not enough.
TEST(CColPickTest, TracingLayoutFollowsTheFlagAndTheImage)
{
    struct Case {
        bool image;
        int32_t flag;
        uint32_t message;
        bool tracingState;
    };
    const Case cases[] = {
        {true, 1, kMsgTracingPickColour, true},  {false, 1, kMsgTracingPickColour, false},
        {true, 0, kMsgTracingPickColour, false}, {true, 1, kMsgClearTracingImage, false},
        {true, 1, kMsgSetTracingImage, true},    {false, 1, kMsgLoadTracingImage, false},
    };
    for (const Case& c : cases) {
        PickerRig rig;
        CColPick& p = rig.picker;
        CImage image(4, 4);
        rig.document.tracingImage = c.image ? &image : nullptr;
        rig.document.tracingFlag = c.flag;
        int32_t flag = c.flag;
        EXPECT_EQ(p.OnMessage(c.message, nullptr, gMessageValue(&flag), kMessageCommand), 0);
        const std::string label = std::to_string(c.message) + (c.image ? " image" : " none");
        EXPECT_EQ(p.arc->IsShown(), c.tracingState ? 0 : 1) << label;
        EXPECT_EQ(p.slider->IsShown(), c.tracingState ? 0 : 1) << label;
        EXPECT_EQ(p.collapsedSwatch->IsShown(), 0) << label;
        EXPECT_EQ(p.root->FindById(CColPick::kTracingLabelId)->IsShown(), c.tracingState ? 1 : 0) << label;
        EXPECT_EQ(p.root->FindById(CColPick::kTracingPartId)->IsShown(), c.tracingState ? 1 : 0) << label;
        EXPECT_EQ(p.swatch->IsShown(), 1) << label;
    }
}

// A damaged preferences file can carry any int32 as the mode: only 0 to 5 are taken.
// Collapsed, the pane shows the small swatch in place of the arc once it has slid; expanding brings
// the arc back before the slide. In the tracing-colour state the two stay hidden.
TEST(CColPickTest, CollapsingSwapsTheArcForTheSmallSwatch)
{
    for (bool tracing : {false, true}) {
        PickerRig rig;
        CColPick& p = rig.picker;
        CImage image(2, 2);
        rig.document.tracingImage = &image;
        int32_t flag = tracing ? 1 : 0;
        ASSERT_EQ(p.OnMessage(kMsgTracingPickColour, nullptr, gMessageValue(&flag), kMessageCommand), 0);
        ASSERT_EQ(p.SetCollapsed(1, 1), 0);
        EXPECT_EQ(p.arc->IsShown(), tracing ? 0 : 1) << tracing; // while it slides
        rig.prompts.stage.Run(3000);
        EXPECT_EQ(p.arc->IsShown(), 0) << tracing;
        EXPECT_EQ(p.collapsedSwatch->IsShown(), tracing ? 0 : 1) << tracing;
        ASSERT_EQ(p.SetCollapsed(0, 1), 0);
        EXPECT_EQ(p.arc->IsShown(), tracing ? 0 : 1) << tracing;
        EXPECT_EQ(p.collapsedSwatch->IsShown(), 0) << tracing;
    }
}

TEST(CColPickTest, ModesOutsideTheTableAreIgnored)
{
    PickerRig rig;
    CColPick& p = rig.picker;
    const uint32_t arcBefore = Checksum(p.arc->GetImage(), 4);
    for (int32_t bad : {7, 6, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(p.SetMode(bad), 0) << bad;
        EXPECT_EQ(p.GetMode(), kColPickLightnessSlider) << bad;
    }
    EXPECT_EQ(Checksum(p.arc->GetImage(), 4), arcBefore);
    EXPECT_EQ(p.SetMode(kColPickRedSlider), 0);
    EXPECT_EQ(p.GetMode(), kColPickRedSlider);
}

// The arc per mode: a checksum of the whole image and a few exact pixels. The corner pixel is
// radius 0 and angle 0; the top of the right column is angle 1 and radius 87/88 (252); pixels
// outside the disc keep the resource's (transparent) picture.
TEST(CColPickTest, ArcAndSliderImagesPerMode)
{
    struct Case {
        int32_t mode;
        uint32_t corner;
        uint32_t rightTop;
        uint32_t sliderTop;
        uint32_t sliderBottom; // the value 1/112: 2 of 255 in the RGB modes
    };
    const Case cases[] = {
        {0, 0xFF000000u, 0, 0, 0},
        {1, 0xFF808080u, 0, 0, 0},
        {2, 0xFF000000u, 0, 0xFFFF0000u, 0},
        {3, 0xFF000000u, 0xFFFFFC00u, 0xFF0000FFu, 0xFF000002u},
        {4, 0xFF000000u, 0xFFFF00FCu, 0xFF00FF00u, 0xFF000200u},
        {5, 0xFF000000u, 0xFF00FCFFu, 0xFFFF0000u, 0xFF020000u},
    };
    PickerRig rig;
    CColPick& p = rig.picker;
    CImageBase* arc = p.arc->GetImage();
    CImageBase* slider = p.slider->GetImage();
    ASSERT_EQ(p.arc->GetWidth(), 112);
    ASSERT_EQ(p.slider->GetHeight(), 112);
    std::vector<uint32_t> sums;
    for (const Case& c : cases) {
        ASSERT_EQ(p.SetMode(c.mode), 0);
        EXPECT_EQ(Pixel(arc, 111, 111), c.corner) << c.mode;
        EXPECT_EQ(Pixel(arc, 0, 0), 0u) << c.mode;
        if (c.rightTop) EXPECT_EQ(Pixel(arc, 111, 0), c.rightTop) << c.mode;
        if (c.sliderTop) EXPECT_EQ(Pixel(slider, 7, 0), c.sliderTop) << c.mode;
        if (c.sliderBottom) EXPECT_EQ(Pixel(slider, 7, 111), c.sliderBottom) << c.mode;
        sums.push_back(Checksum(arc, 4));
    }
    // Six different arcs.
    std::sort(sums.begin(), sums.end());
    EXPECT_EQ(std::unique(sums.begin(), sums.end()), sums.end());
}

TEST(CColPickTest, ArcGoldens)
{
    PickerRig rig; // the document's colour 0xFF336699
    CColPick& p = rig.picker;
    const uint32_t arcs[] = {548964113u, 4056815775u, 1799171280u, 310160582u, 1379994328u, 1439780206u};
    const uint32_t sliders[] = {2448597673u, 675527469u, 4229763017u, 2694694973u, 17113765u, 1444890909u};
    for (int32_t mode = 0; mode < kColPickModeCount; ++mode) {
        ASSERT_EQ(p.SetMode(mode), 0);
        EXPECT_EQ(Checksum(p.arc->GetImage(), 4), arcs[mode]) << mode;
        EXPECT_EQ(Checksum(p.slider->GetImage(), 4), sliders[mode]) << "slider " << mode;
    }
}

// Only the arc of the hue-slider mode follows the colour; the saturation and lightness sliders do.
TEST(CColPickTest, AColourChangeRedrawsWhatDependsOnIt)
{
    PickerRig rig;
    CColPick& p = rig.picker;
    for (int32_t mode = 0; mode < kColPickModeCount; ++mode) {
        ASSERT_EQ(p.SetMode(mode), 0);
        const uint32_t arc = Checksum(p.arc->GetImage(), 4);
        const uint32_t slider = Checksum(p.slider->GetImage(), 4);
        const uint32_t next = p.colour == 0xFFCC3311u ? 0xFF2288EEu : 0xFFCC3311u;
        ASSERT_EQ(p.OnMessage(kMsgColourChanged, &rig.document, int64_t(next), kMessageCommand), 0);
        EXPECT_EQ(Checksum(p.arc->GetImage(), 4) != arc, mode == kColPickHueSlider) << mode;
        EXPECT_EQ(Checksum(p.slider->GetImage(), 4) != slider, mode <= kColPickLightnessSlider) << mode;
    }
}

// The first 24 pixels around the corner are radius 0; from W - 1 pixels on the radius is 1. An arc
// too small to have pixels beyond the corner gives finite fractions instead of dividing by zero.
TEST(CColPickTest, PointerRadiusCornerRule)
{
    EXPECT_EQ(CColPick::PointerRadius(0.0f, 112), 0.0f);
    EXPECT_EQ(CColPick::PointerRadius(24.0f, 112), 0.0f);
    EXPECT_EQ(CColPick::PointerRadius(25.0f, 112), 1.0f / 87.0f);
    EXPECT_EQ(CColPick::PointerRadius(111.0f, 112), 1.0f);
    EXPECT_EQ(CColPick::PointerRadius(150.0f, 112), 1.0f);
    for (int32_t w : {25, 24, 10, 1, 0})
        for (float d : {0.0f, 24.0f, 24.5f, 25.0f, 40.0f}) {
            const float r = CColPick::PointerRadius(d, w);
            EXPECT_TRUE(r >= 0.0f && r <= 1.0f) << w << " " << d;
        }
    EXPECT_EQ(CColPick::PointerRadius(24.0f, 25), 0.0f);
}

// Dragging past the slider's ends gives exactly 0 and 1; the arc's corner and edges give their
// exact fractions.
TEST(CColPickTest, DragsClampToTheEnds)
{
    struct Case {
        const char* name;
        bool onArc;
        int32_t mode;
        gCPoint at;
        uint32_t colour;
    };
    const Case cases[] = {
        {"lightness past the bottom", false, kColPickLightnessSlider, {5, 500}, 0xFF000000u},
        {"lightness past the top", false, kColPickLightnessSlider, {5, -40}, 0xFFFFFFFFu},
        {"blue past the bottom", false, kColPickBlueSlider, {-30, 400}, 0xFF336600u},
        {"blue past the top", false, kColPickBlueSlider, {90, -1}, 0xFF3366FFu},
        {"arc corner: black", true, kColPickSaturationSlider, {111, 111}, 0xFF000000u},
        {"arc beyond the corner: black", true, kColPickSaturationSlider, {300, 300}, 0xFF000000u},
        {"arc right column: red 255, green 255", true, kColPickBlueSlider, {111, -20}, 0xFFFFFF99u},
        {"arc bottom row: red 0, green 255", true, kColPickBlueSlider, {-20, 111}, 0xFF00FF99u},
        {"arc 24 px from the corner: radius 0", true, kColPickBlueSlider, {87, 111}, 0xFF000099u},
    };
    for (const Case& c : cases) {
        PickerRig rig;
        CColPick& p = rig.picker;
        ASSERT_EQ(p.SetMode(c.mode), 0);
        CWidget* target = c.onArc ? static_cast<CWidget*>(p.arc) : p.slider;
        rig.Drag(target, {c.at, c.at, c.at, c.at});
        CWidget* handled = nullptr;
        EXPECT_EQ(c.onArc ? p.TrackArc(&handled) : p.TrackSlider(&handled), 0) << c.name;
        EXPECT_EQ(handled, target) << c.name;
        const std::vector<uint32_t> sent = rig.document.SentColours();
        ASSERT_FALSE(sent.empty()) << c.name;
        // Holding still keeps sending the same colour.
        for (uint32_t s : sent) EXPECT_EQ(s, c.colour) << c.name;
        EXPECT_GE(sent.size(), 2u) << c.name;
    }
}

TEST(CColPickTest, AOneRowSliderDoesNotDivideByZero)
{
    PickerRig rig;
    CColPick& p = rig.picker;
    ASSERT_EQ(p.SetMode(kColPickBlueSlider), 0);
    ASSERT_EQ(p.slider->SetSize(p.slider->GetWidth(), 1, 0), 0);
    rig.Drag(p.slider, {{3, 0}});
    CWidget* handled = nullptr;
    EXPECT_EQ(p.TrackSlider(&handled), 0);
    EXPECT_EQ(rig.document.SentColours().back() & 0xFF, 0xFFu);
}

// Presses reach the pickers' loops through the window: the slider's whole row, from the arc's right
// edge to the pane's, drags the slider; the arc tracks; a press on the swatch changes nothing.
TEST(CColPickTest, PressesOnTheSlidersRowTheArcAndTheSwatch)
{
    PickerRig rig;
    CColPick& p = rig.picker;
    CWidget* row = p.slider->parent;
    CWidget* strip = row->GetChild(0);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip, static_cast<CWidget*>(p.slider));
    EXPECT_EQ(strip->GetWidth(), p.arc->parent->GetWidth() - p.arc->frameRect.right);
    EXPECT_EQ(strip->frameRect.right, row->GetWidth());
    EXPECT_EQ(strip->GetPosition().y, p.slider->GetPosition().y);
    EXPECT_EQ(strip->GetHeight(), p.slider->GetHeight());

    struct Case {
        const char* name;
        CWidget* pressed;
        gCPoint at;           // in the pressed widget's pixels
        CWidget* pointerOver; // the pointer's steps are given in this widget's pixels
        gCPoint pointer;
        CWidget* handler;
        bool sends;
        uint32_t colour;
    };
    const Case cases[] = {
        {"arc's corner: saturation 0, the document's lightness 0.4", p.arc, {p.arc->GetWidth() - 1, p.arc->GetHeight() - 1}, p.arc,
         {p.arc->GetWidth() - 1, p.arc->GetHeight() - 1}, p.arc, true, 0xFF666666u},
        {"strip's right end, slider's top: white", strip, {strip->GetWidth() - 1, 0}, p.slider, {0, 0},
         p.slider, true, 0xFFFFFFFFu},
        {"strip's left end, slider's bottom: black", strip, {0, strip->GetHeight() - 1}, p.slider,
         {0, p.slider->GetHeight() - 1}, p.slider, true, 0xFF000000u},
        {"swatch", p.swatch, {2, 2}, p.swatch, {2, 2}, p.swatch, false, 0},
    };
    for (const Case& c : cases) {
        rig.document.commands.clear();
        gCPoint at = c.at;
        c.pressed->LocalToRootPoint(at);
        rig.Drag(c.pointerOver, {c.pointer, c.pointer});
        CWidget* handled = nullptr;
        EXPECT_EQ(rig.prompts.stage.backdrop->DispatchLButtonDown(&handled, &at), 0) << c.name;
        EXPECT_EQ(handled, c.handler) << c.name;
        const std::vector<uint32_t> sent = rig.document.SentColours();
        ASSERT_EQ(!sent.empty(), c.sends) << c.name;
        if (c.sends) EXPECT_EQ(sent.back(), c.colour) << c.name;
    }
}

TEST(CColPickTest, ModeMenuStates)
{
    struct Case {
        bool image;
        int32_t flag;
        int32_t mode;
    };
    const Case cases[] = {{false, 0, 1}, {true, 0, 3}, {true, 1, 5}, {false, 1, 0}};
    for (const Case& c : cases) {
        PickerRig rig;
        CColPick& p = rig.picker;
        CImage image(2, 2);
        rig.document.tracingImage = c.image ? &image : nullptr;
        rig.document.tracingFlag = c.flag;
        ASSERT_EQ(p.SetMode(c.mode), 0);
        EXPECT_EQ(p.OpenModeMenu(), 0);
        ASSERT_EQ(rig.menus.opened, std::vector<int32_t>{6500});
        EXPECT_EQ(rig.menus.disabled, c.image ? std::vector<int64_t>{} : std::vector<int64_t>{kTracingItem});
        std::vector<int64_t> ticked;
        if (c.flag) ticked.push_back(kTracingItem);
        ticked.push_back(kModeItem0 + c.mode);
        EXPECT_EQ(rig.menus.checked, ticked);
    }
}

// A choice counts only from the menu named as part 0 of text 6500.
TEST(CColPickTest, ModeMenuChoicesNeedTheMenusName)
{
    PickerRig rig;
    CColPick& p = rig.picker;
    CTZ2PopupMenu menu;
    menu.SetName(gCString(u"SomeOtherMenu"));
    EXPECT_EQ(p.OnMessage(kMsgPopupItemChosen, &menu, kModeItem0 + 3, kMessageCommand), 2);
    EXPECT_EQ(p.GetMode(), kColPickLightnessSlider);

    menu.SetName(rig.prompts.stage.app.GetString(CColPick::kModeMenuId, 0));
    ASSERT_EQ(menu.GetName().View(), u"ColourPickerMenu");
    EXPECT_EQ(p.OnMessage(kMsgPopupItemChosen, &menu, kModeItem0 + 3, kMessageCommand), 2);
    EXPECT_EQ(p.GetMode(), kColPickBlueSlider);

    rig.document.tracingFlag = 0;
    EXPECT_EQ(p.OnMessage(kMsgPopupItemChosen, &menu, kTracingItem, kMessageCommand), 2);
    EXPECT_EQ(rig.document.tracingFlag, 1);
    EXPECT_EQ(p.OnMessage(kMsgPopupItemChosen, &menu, kTracingItem, kMessageCommand), 2);
    EXPECT_EQ(rig.document.tracingFlag, 0);

    // Closed without a choice.
    EXPECT_EQ(p.OnMessage(kMsgPopupItemChosen, nullptr, -1, kMessageCommand), 0);

    // Without text 6500 no name matches, not even an empty one.
    (void)rig.prompts.stage.app.stringTable.RemoveAll();
    menu.SetName(gCString());
    EXPECT_EQ(p.OnMessage(kMsgPopupItemChosen, &menu, kModeItem0, kMessageCommand), 2);
    EXPECT_EQ(p.GetMode(), kColPickBlueSlider);
}

// French, Spanish and Japanese move and shrink the value indicator's text; others keep the resource's.
TEST(CColPickTest, TheIndicatorTextFollowsTheLanguage)
{
    struct Case {
        int64_t language;
        float size;
        gCPoint at;
    };
    const Case cases[] = {
        {kTextLanguageEnglish, 9.0f, {5, 1}},
        {3000000039, 11.0f, {16, 4}},
        {3000000043, 11.0f, {16, 4}},
        {kTextLanguageJapanese, 10.0f, {11, -5}},
    };
    for (const Case& c : cases) {
        static int64_t current = 0;
        current = c.language;
        gSetInterfaceLanguageSource([] { return current; });
        {
            PickerRig rig;
            auto* text = dynamic_cast<CTxWidget*>(rig.picker.root->FindById(CColPick::kIndicatorTextId));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetPointSize(), c.size) << c.language;
            EXPECT_EQ(text->GetPosition(), c.at) << c.language;
        }
        gSetInterfaceLanguageSource(nullptr);
    }
}

// The shipped menu 6500 opens under the name the picker checks its choices against.
TEST(CColPickTest, TheShippedModeMenuCarriesTheNameThePickerChecks)
{
    popuptest::PopupStage s;
    ASSERT_EQ(s.Open(CColPick::kModeMenuId, 10, 10), 0);
    CTZ2PopupMenu* menu = s.manager.GetTopMenu();
    ASSERT_NE(menu, nullptr);
    const gCString expected = s.stage.app.GetString(CColPick::kModeMenuId, 0);
    EXPECT_FALSE(expected.IsEmpty());
    EXPECT_EQ(menu->GetName().View(), expected.View());
}

TEST(CColPickTest, MissingWidgetsAndShapeFailCreation)
{
    struct Case {
        const char* remove; // a line of the shipped section to drop
        int32_t code;
    };
    const Case cases[] = {
        {"imag 5016 \"ColourPickerArcShape\"", kResultResourceNotFound},
        {"    hier \"ColourPickerArcMarker\" imwg", kResultResourceNotFound},
    };
    for (const Case& c : cases) {
        std::string source = ShippedResourceSections({"Colour picker"});
        const size_t at = source.find(c.remove);
        ASSERT_NE(at, std::string::npos) << c.remove;
        std::string cut = source.substr(0, at);
        size_t end = source.find('\n', at);
        if (std::string(c.remove).starts_with("imag")) end = source.find('\n', end + 1); // and its file line
        cut += source.substr(end + 1);
        PromptStage stage(cut, {"Colour picker"});
        PickerFonts fonts;
        PickerDocument document;
        gSetBackboneTarget(&document);
        {
            CColPick picker;
            EXPECT_EQ(picker.Create(nullptr, nullptr), c.code) << c.remove;
            if (picker.root && picker.root->parent) (void)picker.root->parent->DeleteChild(picker.root, 0);
            picker.root = nullptr;
        }
        gSetBackboneTarget(nullptr);
    }
}

} // namespace
} // namespace tztest
