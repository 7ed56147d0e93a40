#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/ui/colour/CColPick.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "tests/app/ui/colour/ColPickKit.h"

namespace tztest {
namespace {

// A flat image of one colour bent into a 100 x 100 mask on a ring of outer radius 80.
struct Bend {
    explicit Bend(uint32_t colour, int32_t w = 60, int32_t h = 30) : flat(w, h), mask(100, 100)
    {
        CImNav nav(&flat, nullptr);
        nav.Fill(colour);
    }
    uint8_t At(int32_t x, int32_t y)
    {
        CImNav8 nav(&mask, nullptr);
        return nav.Row(y)[x];
    }
    CImage flat;
    CImage8 mask;
};

// Ring geometry: the centre is 10 px beyond the bottom-right pixel; radii 80 and 80 - 2 x 30 / 3.
bool OnRing(int32_t x, int32_t y)
{
    const int32_t dx = 99 - x + 10, dy = 99 - y + 10;
    const int32_t q = dx * dx + dy * dy;
    return q <= 80 * 80 && q >= 60 * 60;
}

// Dark text gives 255, white ground 0; outside the ring and the text's angle nothing. The texels
// beyond the flat image's edges borrow their neighbours' colours: a white image leaves no trace at
// all, a black one is solid to its very edges.
TEST(CColPickLabelTest, BendFillsTheRingOnly)
{
    Bend black(0xFF000000u);
    ASSERT_EQ(CColPick::BendLabel(&black.flat, &black.mask, 80), kResultSuccess);
    Bend white(0xFFFFFFFFu);
    ASSERT_EQ(CColPick::BendLabel(&white.flat, &white.mask, 80), kResultSuccess);
    int32_t inked = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const uint8_t b = black.At(x, y);
            EXPECT_TRUE(b == 0 || b == 255) << x << "," << y;
            if (b) {
                EXPECT_TRUE(OnRing(x, y)) << x << "," << y;
                ++inked;
            }
            EXPECT_EQ(white.At(x, y), 0) << x << "," << y;
        }
    // The ring's diagonal is the text's middle; near the edges of the widget lie no text.
    const int32_t mid = 99 + 10 - 49; // 70 px from the centre along the diagonal
    EXPECT_EQ(black.At(mid, mid), 255);
    EXPECT_EQ(black.At(99, 99), 0);
    EXPECT_EQ(black.At(0, 0), 0);
    EXPECT_GT(inked, 500);
}

TEST(CColPickLabelTest, RingWithoutWidthIsRefused)
{
    Bend flat(0xFF000000u, 10, 1);
    EXPECT_EQ(CColPick::BendLabel(&flat.flat, &flat.mask, 80), kResultBadParameter);
}

// The label the picker builds from text 3000000078 in "VO2_Vazid" at 20 px: same font file every
// run, so the mask is checked to the bit.
TEST(CColPickLabelTest, ShippedLabelGolden)
{
    PickerRig rig;
    CWidget* holder = rig.picker.root->FindById(CColPick::kTracingLabelId);
    ASSERT_NE(holder, nullptr);
    ASSERT_GE(holder->GetChildCount(), 1);
    auto* label = dynamic_cast<CMaskWidget*>(holder->GetChild(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetOpacity(), 200);
    EXPECT_EQ(label->IsActive(), 0);
    CImageBase* mask = label->GetImage();
    ASSERT_NE(mask, nullptr);
    CImNav8 nav(mask, nullptr);
    ASSERT_EQ(nav.width, holder->GetWidth());
    int32_t inked = 0;
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) inked += nav.Row(y)[x] > 128;
    EXPECT_GT(inked, 100);
    EXPECT_EQ(nav.Row(nav.height - 1)[nav.width - 1], 0);
    EXPECT_EQ(nav.Row(0)[0], 0);
    (void)nav.Unlock();
    EXPECT_EQ(Checksum(mask, 1), 3773965959u);
}

// The Japanese interface bends the label on a ring as wide as the widget; other languages on one of
// five sixths of its width. The ring's centre lies 10 px beyond the mask's bottom-right pixel.
TEST(CColPickLabelTest, TheJapaneseRingIsAsWideAsTheWidget)
{
    for (int64_t language : {kTextLanguageEnglish, kTextLanguageJapanese}) {
        static int64_t current = 0;
        current = language;
        gSetInterfaceLanguageSource([] { return current; });
        {
            PickerRig rig;
            CWidget* holder = rig.picker.root->FindById(CColPick::kTracingLabelId);
            ASSERT_NE(holder, nullptr);
            auto* label = dynamic_cast<CMaskWidget*>(holder->GetChild(0));
            ASSERT_NE(label, nullptr);
            CImNav8 nav(label->GetImage(), nullptr);
            const int32_t w = holder->GetWidth();
            const int32_t narrow = w * 5 / 6;
            int32_t farthest = 0; // the largest squared distance of an inked pixel
            for (int32_t y = 0; y < nav.height; ++y)
                for (int32_t x = 0; x < nav.width; ++x) {
                    if (!nav.Row(y)[x]) continue;
                    const int32_t dx = nav.width - 1 - x + 10, dy = nav.height - 1 - y + 10;
                    farthest = std::max(farthest, dx * dx + dy * dy);
                }
            EXPECT_LE(farthest, (language == kTextLanguageJapanese ? w * w : narrow * narrow)) << language;
            if (language == kTextLanguageJapanese) EXPECT_GT(farthest, narrow * narrow);
        }
        gSetInterfaceLanguageSource(nullptr);
    }
}

} // namespace
} // namespace tztest
