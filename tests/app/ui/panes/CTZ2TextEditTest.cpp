#include "app/ui/panes/CTZ2TextEdit.h"

#include <gtest/gtest.h>

#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "tests/app/ui/panes/ControlKit.h"

namespace {

using controltest::ControlKit;
using controltest::PixelOf;
using controltest::SolidImage;

struct TextEditTest : ControlKit {
    ~TextEditTest() override { gSetInterfaceLanguageSource(nullptr); }
    // A field 80 x 22 at (10, 10) with its text child, its image filled with colour.
    CImWidget* MakeField(uint32_t colour)
    {
        field = Add<CImWidget>(&root, {10, 10, 90, 32}, 740);
        CImNav(field->GetImage(), nullptr).Fill(colour);
        edit = Add<CTxEdWidget>(field, {2, 2, 78, 20}, kControlLabelId);
        return field;
    }
    CImWidget* field = nullptr;
    CTxEdWidget* edit = nullptr;
    CTZ2TextEdit control;
};

TEST_F(TextEditTest, TheFrameIsDrawnAcrossTheField)
{
    PutImage(kTextEditFrameId, SolidImage(30, 20, kFrameColour));
    ASSERT_EQ(control.Attach(MakeField(0xFF00FF00u), &owner, nullptr, -1), kResultSuccess);
    ASSERT_NE(field->GetImage(), nullptr);
    (void)field->DecompressImage();
    for (int32_t x : {0, 40, 79}) EXPECT_EQ(PixelOf(field->GetImage(), x, 11), kFrameColour) << x;
    EXPECT_EQ(control.GetLabelWidget(), edit);
    EXPECT_EQ(control.GetKind(), kControlTextEdit);
    // The label helper makes the field take numbers: whole ones only, or with decimals.
    control.SetLabelNumeric(1, true);
    EXPECT_EQ(edit->numeric, 1);
    EXPECT_EQ(edit->decimals, 0);
    control.SetLabelNumeric(1, false);
    EXPECT_EQ(edit->decimals, 1);
}

TEST_F(TextEditTest, AMissingFrameIsReportedAndAFrameThatCannotBeDrawnGivesAWhiteField)
{
    struct Case {
        const char* name;
        bool putFrame; // an image without pixels, which cannot be drawn
        int32_t result;
        uint32_t shown;
    };
    // The frame stays in the image pool once put: the missing case comes first.
    for (const Case& c : {Case{"missing", false, kResultResourceNotFound, 0xFF00FF00u},
                          Case{"cannot be drawn", true, kResultSuccess, 0xFFFFFFFFu}}) {
        if (c.putFrame) PutImage(kTextEditFrameId, new CImage());
        CTZ2TextEdit t;
        CImWidget* w = MakeField(0xFF00FF00u);
        EXPECT_EQ(t.Attach(w, &owner, nullptr, -1), c.result) << c.name;
        (void)w->DecompressImage();
        EXPECT_EQ(PixelOf(w->GetImage(), 40, 11), c.shown) << c.name;
        EXPECT_EQ(root.DeleteChild(w, 0), kResultSuccess);
    }
}

TEST_F(TextEditTest, TheTextSitsLowerInTheJapaneseInterface)
{
    struct Case {
        int64_t language;
        float y;
    };
    for (const Case& c : {Case{kTextLanguageEnglish, 0.5f}, Case{kTextLanguageJapanese, 7.0f},
                          Case{kTextLanguageChinese, 0.5f}}) {
        static int64_t language = 0;
        language = c.language;
        gSetInterfaceLanguageSource([] { return language; });
        CTZ2TextEdit t;
        (void)t.Attach(MakeField(0), &owner, nullptr, -1); // no frame here: only the text's place counts
        EXPECT_EQ(edit->GetTextRenderer()->offsetX, 0.0f);
        EXPECT_EQ(edit->GetTextRenderer()->offsetY, c.y) << c.language;
        EXPECT_EQ(root.DeleteChild(field, 0), kResultSuccess);
    }
    // A field without an image is left alone.
    CWidget* plain = Add<CWidget>(&root, {0, 0, 50, 20}, 741);
    EXPECT_EQ(control.Attach(plain, &owner, nullptr, -1), kResultSuccess);
}

} // namespace
