/*
 * These tests check CTZ2FreeButton attached to an image widget whose child is a text label. They
 * cover how the button widens to fit its label but never narrows, where the label text comes from,
 * the hover fade driven by heartbeats, the faded disabled look, press messages to the owner, and
 * rebuilding its looks from other image ids. ControlKit supplies the root, owner, clock and string
 * table. Loops give each case a fresh CTZ2FreeButton and delete its widget afterwards, so cases do
 * not see one another's widgets.
 */
#include "app/ui/panes/CTZ2FreeButton.h"

#include <gtest/gtest.h>

#include "framework/core/CTimeStep.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/panes/ControlKit.h"

namespace {

using controltest::ControlKit;
using controltest::PixelOf;

struct FreeButtonTest : ControlKit {
    // An image button buttonWidth wide whose label child is labelWidth wide and reads "Resource".
    CImWidget* MakeButton(int32_t buttonWidth, int32_t labelWidth)
    {
        // Id 710 is also the string id that the label text is looked up under, which is why the
        // second test puts its strings at 710.
        auto* w = Add<CImWidget>(&root, {10, 10, 10 + buttonWidth, 34}, 710);
        // The label pointer is overwritten on every call, so LabelText always reads the most
        // recently made button.
        label = Add<CTxWidget>(w, {0, 0, labelWidth, 20}, kFreeButtonLabelId);
        label->SetFitToText(0);
        (void)label->SetText(gCString(u"Resource"), 0, 0);
        (void)label->SetWidth(labelWidth, 0);
        return w;
    }
    // Reads the label itself rather than the button, so it shows what SetLabel or set-up actually
    // wrote.
    gCString LabelText() const
    {
        gCString text;
        (void)label->GetTextString(text);
        return text;
    }
    CTxWidget* label = nullptr;
    CTZ2FreeButton button;
};

TEST_F(FreeButtonTest, ALabelWidensTheButtonToItsWidthPlusTwentyAndNeverNarrowsIt)
{
    struct Case {
        int32_t button, label, expected;
    };
    // Each case is button width, label width, expected width. A 100-wide label gives 100 + 20 =
    // 120. Labels of 30 and 40 keep 60, since 40 + 20 is exactly 60. A 41-wide label tips it to
    // 61.
    for (const Case& c : {Case{60, 100, 120}, Case{60, 30, 60}, Case{60, 40, 60}, Case{60, 41, 61}}) {
        CTZ2FreeButton b;
        // The label starts 10 wide, so set-up alone asks for only 30 and the button keeps its own
        // width, as the next check confirms.
        CImWidget* w = MakeButton(c.button, 10);
        ASSERT_EQ(b.Attach(w, &owner, nullptr, -1), kResultSuccess);
        EXPECT_EQ(w->GetWidth(), c.button);
        (void)label->SetWidth(c.label, 0);
        EXPECT_EQ(b.SetLabel(gCString(u"Longer"), 0), kResultSuccess);
        EXPECT_EQ(w->GetWidth(), c.expected) << c.button << " " << c.label;
        // Both looks are built at the button's width.
        ASSERT_NE(w->GetImageList(), nullptr);
        EXPECT_EQ(w->GetImageList()->GetImage(1)->width, c.expected);
        // Removing the widget keeps root from collecting one leftover button per case.
        EXPECT_EQ(root.DeleteChild(w, 0), kResultSuccess);
    }
    // Set-up widens the same way, from the label the resource gives.
    CImWidget* w = MakeButton(50, 70);
    ASSERT_EQ(button.Attach(w, &owner, nullptr, -1), kResultSuccess);
    // The set-up label of 70 asks for 90, more than the 50 the button started with.
    EXPECT_EQ(w->GetWidth(), 90);
}

TEST_F(FreeButtonTest, TheLabelComesFromTheStringOfTheWidgetsIdUnlessItIsMissing)
{
    struct Case {
        const char16_t* text; // null: no string with that id
        const char* shown;
    };
    // With no string, or with one beginning with the string-table error marker, the text the label
    // already holds ("Resource") is kept. Only a real string replaces it.
    for (const Case& c : {Case{nullptr, "Resource"}, Case{u"%%String Table Error", "Resource"},
                          Case{u"Go", "Go"}}) {
        (void)app.stringTable.RemoveAll();
        if (c.text) PutText(710, c.text);
        CTZ2FreeButton b;
        CImWidget* w = MakeButton(60, 10);
        ASSERT_EQ(b.Attach(w, &owner, nullptr, -1), kResultSuccess);
        EXPECT_EQ(LabelText().ToUtf8(), c.shown);
        EXPECT_EQ(root.DeleteChild(w, 0), kResultSuccess);
    }
    CTZ2FreeButton unbound;
    // Before Attach there is no widget, so SetLabel answers bad parameter.
    EXPECT_EQ(unbound.SetLabel(gCString(u"x"), 0), kResultBadParameter);
    CImWidget* bare = Add<CImWidget>(&root, {0, 0, 40, 20}, 711);
    // Widget 711 has no child with kFreeButtonLabelId, so after attaching, SetLabel reports the
    // label resource as missing.
    ASSERT_EQ(unbound.Attach(bare, &owner, nullptr, -1), kResultSuccess);
    EXPECT_EQ(unbound.SetLabel(gCString(u"x"), 0), kResultResourceNotFound);
}

TEST_F(FreeButtonTest, HoverBlendsTheLooksAndADisabledButtonIsFadedAtItsNormalLook)
{
    CImWidget* w = MakeButton(60, 10);
    ASSERT_EQ(button.Attach(w, &owner, nullptr, -1), kResultSuccess);
    EXPECT_EQ(PixelOf(w->GetImage(), 30, 10), kNormalColour);

    // The first heartbeat with the pointer over the widget starts the fade. After 250 ms the
    // second heartbeat finds it complete and shows the full highlight, and user value 7 reads
    // 65000.
    root.rolloverWidget = w;
    (void)CTZ2FreeButton::OnHeartbeat(gMessageValue(&button), w);
    clock.Advance(250); // a full fade
    (void)CTZ2FreeButton::OnHeartbeat(gMessageValue(&button), w);
    EXPECT_EQ(PixelOf(w->GetImage(), 30, 10), kHighlightColour);
    EXPECT_EQ(w->GetUserValue(7), 65000);
    root.rolloverWidget = nullptr;
    (void)CTZ2FreeButton::OnHeartbeat(gMessageValue(&button), w);
    // Only the hover-begin message reaches the owner: moving off the widget sends nothing.
    EXPECT_EQ(owner.Messages(), (std::vector<uint32_t>{kMsgControlHoverBegin})); // leaving says nothing

    (void)button.SetEnabled(0, 1, 0);
    EXPECT_EQ(w->GetOpacity(), 128);
    EXPECT_EQ(button.GetState(), kPressHeldAtRest);
    EXPECT_EQ(PixelOf(w->GetImage(), 30, 10), kNormalColour);
    (void)button.SetEnabled(0, 1, 0);
    EXPECT_EQ(w->GetOpacity(), 128);
    (void)button.SetEnabled(1, 1, 0);
    EXPECT_EQ(w->GetOpacity(), 255);
    EXPECT_EQ(button.GetState(), kPressIdle);
}

TEST_F(FreeButtonTest, PressesAndMissingLooks)
{
    CImWidget* w = MakeButton(60, 10);
    ASSERT_EQ(button.Attach(w, &owner, nullptr, -1), kResultSuccess);
    // A press inside the frame hits this widget and tells the owner pressed, then released.
    EXPECT_EQ(Press({15, 15}, 2, w), w);
    EXPECT_EQ(owner.Messages(), (std::vector<uint32_t>{kMsgControlPressed, kMsgControlReleased}));

    // Other looks by the set-up record; a missing one is refused and the old looks stay.
    gCImageList* before = w->GetImageList();
    // An image id with nothing behind it makes BuildImages fail without replacing the current
    // image list.
    button.normalImageId = 4999;
    EXPECT_EQ(button.BuildImages(0), kResultResourceNotFound);
    EXPECT_EQ(w->GetImageList(), before);
    CTZ2FreeButton other;
    // The first id of the record supplies the resting look; the image here is painted in the
    // highlight colour.
    CTZ2FreeButtonImages images{4122, 4121};
    CImWidget* w2 = MakeButton(60, 10);
    ASSERT_EQ(other.Attach(w2, &owner, &images, -1), kResultSuccess);
    EXPECT_EQ(PixelOf(w2->GetImage(), 30, 10), kHighlightColour);
}

} // namespace
