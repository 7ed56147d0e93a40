/*
 * Tests for CFrameWidget, which fills its draw area with colour and then paints a set of frame
 * rectangles in frameColour. Each draw goes into a fresh image filled with kBack and is read back
 * as one letter per pixel, so an expectation reads as a small picture. The tests cover the need
 * for Prepare before anything is painted and adding, removing and clearing frame rectangles. They
 * also cover clipping to the draw area, alpha scaling and the opaque flag for both colours, and
 * whether a resize keeps the rectangles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CFrameWidget.h"

namespace {

constexpr uint32_t kFill = 0xFF00FF00u;
constexpr uint32_t kFrame = 0xFFFF0000u;
constexpr uint32_t kBack = 0xFF000000u;

// The image as one letter per pixel: f fill colour, k frame colour, . untouched.
std::vector<std::string> Picture(CImage& image)
{
    CImNav nav(&image, nullptr);
    std::vector<std::string> rows;
    for (int y = 0; y < nav.height; ++y) {
        std::string row;
        for (int x = 0; x < nav.width; ++x) {
            const uint32_t p = nav.Row(y)[x];
            // Any other colour maps to '?', so a partial blend or stray value shows up as a
            // mismatch in the picture.
            row += p == kFill ? 'f' : p == kFrame ? 'k' : p == kBack ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Paint(CFrameWidget& w, const gCRect& area, int32_t width, int32_t height)
{
    CImage image(width, height);
    CImNav(&image, nullptr).Fill(kBack);
    // Draws with full alpha 255, so colours whose own alpha is 0xFF are stored exactly.
    EXPECT_EQ(w.Draw(&area, &image, 255), kResultSuccess);
    return Picture(image);
}

} // namespace

TEST(CFrameWidget, PaintsFillThenFrameRectsWithinTheArea)
{
    CFrameWidget w;
    w.colour = kFill;
    w.frameColour = kFrame;
    w.frameRect = {0, 0, 5, 4};
    EXPECT_EQ(Paint(w, {0, 0, 5, 4}, 5, 4), (std::vector<std::string>{".....", ".....", ".....", "....."}))
        << "nothing before the first prepare";
    // Until Prepare has run, the widget paints nothing, as the all-dot picture above shows.
    ASSERT_EQ(w.Prepare(), kResultSuccess);
    const gCRect bar{1, 1, 4, 2};
    // The bar {1,1,4,2} covers columns 1–3 of row 1, seen as "fkkkf". The frame colour is painted
    // over the fill.
    ASSERT_EQ(w.AddFrameRect(&bar, 0), kResultSuccess);
    EXPECT_EQ(Paint(w, {0, 0, 5, 4}, 5, 4), (std::vector<std::string>{"fffff", "fkkkf", "fffff", "fffff"}));
    // The area {2,1,4,3} clips both the fill and the frame to columns 2–3 and rows 1–2; pixels
    // outside stay as kBack.
    EXPECT_EQ(Paint(w, {2, 1, 4, 3}, 5, 4), (std::vector<std::string>{".....", "..kk.", "..ff.", "....."}));

    const gCRect middle{2, 0, 3, 4};
    // Removing column 2 over the full height splits the bar into columns 1 and 3, giving "fkfkf".
    ASSERT_EQ(w.RemoveFrameRect(&middle, 0), kResultSuccess);
    EXPECT_EQ(Paint(w, {0, 0, 5, 4}, 5, 4), (std::vector<std::string>{"fffff", "fkfkf", "fffff", "fffff"}));

    ASSERT_EQ(w.ClearFrameRects(0), kResultSuccess);
    EXPECT_TRUE(w.frameRects.IsEmpty());
    EXPECT_EQ(Paint(w, {0, 0, 5, 4}, 5, 4), (std::vector<std::string>{"fffff", "fffff", "fffff", "fffff"}));
}

TEST(CFrameWidget, ScaledColoursAndOpaqueForcing)
{
    CFrameWidget w;
    w.frameRect = {0, 0, 2, 1};
    w.colour = 0x00FFFFFFu;
    w.SetFrameColour(0x80FF0000u, 0);
    uint32_t out = 0;
    EXPECT_EQ(*w.GetFrameColour(&out), 0x80FF0000u);
    ASSERT_EQ(w.Prepare(), kResultSuccess);
    const gCRect right{1, 0, 2, 1};
    ASSERT_EQ(w.AddFrameRect(&right, 0), kResultSuccess);
    CImage image(2, 1);
    CImNav nav(&image, nullptr);
    nav.Fill(kBack);
    const gCRect all{0, 0, 2, 1};
    // Traced: the fill 0x00FFFFFF has alpha 0 and leaves black. The frame colour 0x80FF0000 moves
    // black's red channel half way to 0xFF, giving 0xFF800000.
    ASSERT_EQ(w.Draw(&all, &image, 255), kResultSuccess);
    EXPECT_EQ(nav.Row(0)[0], kBack);        // alpha 0 fill leaves the pixel
    EXPECT_EQ(nav.Row(0)[1], 0xFF800000u);  // half red over black
    (void)w.SetOpaque(1);
    // With opaque set, even draw alpha 1 stores both colours with alpha 0xFF.
    ASSERT_EQ(w.Draw(&all, &image, 1), kResultSuccess);
    EXPECT_EQ(nav.Row(0)[0], 0xFFFFFFFFu);
    EXPECT_EQ(nav.Row(0)[1], 0xFFFF0000u);
}

// A resize discards the frame rectangles, unless the widget is told to keep them.
TEST(CFrameWidget, ResizeResetsOrKeepsFrameRects)
{
    for (int32_t reset : {1, 0}) {
        SCOPED_TRACE(reset ? "reset" : "keep");
        CWidget parent;
        ASSERT_EQ(parent.SetSize(20, 20, 0), kResultSuccess);
        auto* w = new CFrameWidget;
        w->colour = kFill;
        w->frameColour = kFrame;
        // reset 1 makes the widget drop its frame rectangles on a resize; 0 keeps them.
        w->SetResetFrameRects(reset);
        ASSERT_EQ(parent.InsertChild(w, 0), kResultSuccess);
        // No explicit Prepare is called here; the expected pictures show that after SetSize the
        // widget paints.
        ASSERT_EQ(w->SetSize(4, 2, 0), kResultSuccess);
        const gCRect corner{0, 0, 1, 1};
        ASSERT_EQ(w->AddFrameRect(&corner, 0), kResultSuccess);
        // Growing the width from 4 to 5 is the resize whose effect on the corner rectangle is
        // checked.
        ASSERT_EQ(w->SetSize(5, 2, 0), kResultSuccess);
        const std::vector<std::string> expect =
            reset ? std::vector<std::string>{"fffff", "fffff"} : std::vector<std::string>{"kffff", "fffff"};
        EXPECT_EQ(Paint(*w, {0, 0, 5, 2}, 5, 2), expect);
        EXPECT_EQ(w->frameRects.IsEmpty(), reset == 1);
    }
}
