/*
 * Tests CTZ2Checkbox on a box built by MakeBox: a widget with id 730, a text label and a mark
 * whose image list has two solid images. A click sends kMsgCheckBoxClicked with the opposite of
 * the mark's current image index, and the mark itself is left for the owner to change. Attach
 * gives the label the string stored under the widget's id. When that entry is the string-table
 * error text, the label keeps its own text.
 */
#include "app/ui/panes/CTZ2Checkbox.h"

#include <gtest/gtest.h>

#include "framework/shell/gCImageList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/panes/ControlKit.h"

namespace {

using controltest::ControlKit;
using controltest::SolidImage;

struct CheckboxTest : ControlKit {
    // A check box at (10, 10) with its label and a mark showing image index markIndex.
    CWidget* MakeBox(int32_t markIndex)
    {
        // The label's text is looked up by this id 730, which is why PutText(730, ...) changes it.
        CWidget* w = Add<controltest::PaintedButton>(&root, {10, 10, 110, 30}, 730);
        label = Add<CTxWidget>(w, {24, 0, 90, 18}, kCheckBoxLabelId);
        label->SetFitToText(0);
        (void)label->SetText(gCString(u"Resource"), 0, 0);
        mark = Add<CImWidget>(w, {0, 0, 20, 20}, kCheckBoxMarkId);
        auto* marks = new gCImageList(1);
        EXPECT_EQ(marks->AddImage(SolidImage(20, 20, 0xFFFFFFFFu)), kResultSuccess);
        EXPECT_EQ(marks->AddImage(SolidImage(20, 20, 0xFF000000u)), kResultSuccess);
        EXPECT_EQ(mark->SetImageList(marks), kResultSuccess);
        // The mark starts on index `markIndex`, which is 0 or 1 of the two images.
        EXPECT_EQ(mark->SelectListImage(markIndex, 0, 0), kResultSuccess);
        return w;
    }
    CTxWidget* label = nullptr;
    CImWidget* mark = nullptr;
    CTZ2Checkbox box;
};

TEST_F(CheckboxTest, AClickAsksForTheOppositeOfTheMarkAndLeavesTheMarkToTheOwner)
{
    struct Case {
        int32_t mark;
        bool releaseOver;
        std::vector<int64_t> sent;
    };
    // Mark 0 asks for 1 and mark 1 asks for 0. A release away from the box sends nothing.
    for (const Case& c : {Case{0, true, {1}}, Case{1, true, {0}}, Case{0, false, {}}, Case{1, false, {}}}) {
        owner.log.clear();
        owner.pressAnswer = kMessageNotMine; // the box asks nothing before the release: no veto
        CTZ2Checkbox b;
        CWidget* w = MakeBox(c.mark);
        ASSERT_EQ(b.Attach(w, &owner, nullptr, -1), kResultSuccess);
        EXPECT_EQ(Press({15, 15}, 2, c.releaseOver ? w : nullptr), w);
        std::vector<int64_t> sent;
        for (const auto& e : owner.log) {
            EXPECT_EQ(e.message, kMsgCheckBoxClicked);
            sent.push_back(e.value);
        }
        EXPECT_EQ(sent, c.sent) << c.mark << " " << c.releaseOver;
        // The mark keeps its index whatever the click asked for.
        EXPECT_EQ(mark->GetListIndex(), c.mark);
        EXPECT_EQ(root.captureStack.Count(), 0);
        // The press still took one capture, even when the release fell outside the box.
        EXPECT_EQ(app.deepestCapture, 1);
        EXPECT_EQ(root.DeleteChild(w, 0), kResultSuccess);
    }
}

TEST_F(CheckboxTest, TheLabelTakesTheStringOfTheWidgetsIdUnlessItIsMissing)
{
    PutText(730, u"Wet paint");
    ASSERT_EQ(box.Attach(MakeBox(0), &owner, nullptr, -1), kResultSuccess);
    gCString text;
    (void)label->GetTextString(text);
    EXPECT_EQ(text.ToUtf8(), "Wet paint");

    PutText(730, u"%%String Table Error");
    CTZ2Checkbox other;
    ASSERT_EQ(other.Attach(MakeBox(0), &owner, nullptr, -1), kResultSuccess);
    (void)label->GetTextString(text);
    // The error string from the string table leaves the label on the text MakeBox gave it.
    EXPECT_EQ(text.ToUtf8(), "Resource");
    EXPECT_EQ(other.GetKind(), kControlCheckBox);
}

} // namespace
