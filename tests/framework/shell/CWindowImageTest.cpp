// The window's own image: scrolls are exact copies within it (overlapping either way, clipped at its
// edges), presenting copies the root's back buffer into it, and painting shows the back buffer as it
// is, without compositing.
#include "framework/shell/CWindowImage.h"

#include <gtest/gtest.h>

#include "framework/imaging/CImage.h"
#include "framework/shell/CWinWindow.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace {

// Packs seed, y and x into separate bit fields, so for images under 256 pixels on a side each
// pixel's value is unique to its position and seed; for example, Pattern(3, 2, 1) gives
// 0xFF010203.
uint32_t Pattern(int32_t x, int32_t y, uint32_t seed) { return 0xFF000000u | (seed << 16) | uint32_t(y << 8) | uint32_t(x); }

void Fill(CImage* image, uint32_t seed)
{
    void* data = nullptr;
    // ASSERT_EQ in a void helper returns from Fill on failure, leaving the image unfilled and
    // unlocked; the calling test still records the failure.
    ASSERT_EQ(image->LockAll(&data), 0);
    for (int32_t y = 0; y < image->height; ++y) {
        // Rows are addressed through strideBytes rather than width, so padding at the end of a row
        // is never written.
        auto* row = reinterpret_cast<uint32_t*>(image->pixels + size_t(y) * size_t(image->strideBytes));
        for (int32_t x = 0; x < image->width; ++x) row[x] = Pattern(x, y, seed);
    }
    (void)image->UnlockAll();
}

uint32_t At(CImage* image, int32_t x, int32_t y)
{
    // No bounds check, so callers pass coordinates inside the image.
    return reinterpret_cast<uint32_t*>(image->pixels + size_t(y) * size_t(image->strideBytes))[x];
}

struct ScrollCase {
    const char* what;
    gCRect rect;
    gCPoint delta;
};

// Both directions on both axes, overlapping and not, and rectangles that leave the image.
const ScrollCase kScrolls[] = {
    {"down right, overlapping", {2, 3, 30, 20}, {5, 4}},
    {"up left, overlapping", {2, 3, 30, 20}, {-5, -4}},
    {"down only", {0, 0, 40, 25}, {0, 1}},
    {"up only", {0, 0, 40, 25}, {0, -1}},
    {"right only", {0, 0, 40, 25}, {3, 0}},
    {"left only", {0, 0, 40, 25}, {-3, 0}},
    {"source leaves the image", {-10, -10, 15, 15}, {6, 7}},
    {"destination leaves the image", {20, 10, 40, 25}, {15, 10}},
    {"far off", {0, 0, 40, 25}, {100, 0}},
};

// Where a pixel of the image comes from after the scroll: the moved pixel where the move reaches,
// itself elsewhere.
gCPoint SourceOf(int32_t x, int32_t y, const ScrollCase& c, int32_t w, int32_t h)
{
    // Undoes the move: a pixel at (x, y) came from (x - dx, y - dy). For "down right", pixel (10,
    // 10) maps to (5, 6), which lies inside {2, 3, 30, 20}, so it is a moved pixel; pixel (1, 1)
    // maps to (-4, -3) and keeps its own value.
    const int32_t sx = x - c.delta.x;
    const int32_t sy = y - c.delta.y;
    // The source must lie both in the scrolled rectangle and in the image, so parts of a rectangle
    // outside the image carry nothing. With "far off", every sx is negative, so the image stays as
    // it was.
    const bool inSource = sx >= c.rect.left && sx < c.rect.right && sy >= c.rect.top && sy < c.rect.bottom &&
                          sx >= 0 && sx < w && sy >= 0 && sy < h;
    return inSource ? gCPoint{sx, sy} : gCPoint{x, y};
}

} // namespace

TEST(WindowImage, ScrollIsAnExactCopyWithinTheImage)
{
    constexpr int32_t kW = 40, kH = 25;
    CImage source(kW, kH, kImageHeap);
    ASSERT_TRUE(source.allocated);
    Fill(&source, 1);
    for (const ScrollCase& c : kScrolls) {
        // Each case gets a fresh image so one scroll's result cannot leak into the next.
        CWindowImage image;
        ASSERT_EQ(image.Resize(kW, kH), 0);
        // The changed rectangle is taken and dropped after the copy, so the check below sees only
        // what the scroll reported.
        image.CopyFrom(source.pixels, kW, kH, source.strideBytes, {0, 0, kW, kH});
        (void)image.TakeChanged();
        image.Scroll(c.rect, c.delta);
        int32_t wrong = 0;
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const gCPoint s = SourceOf(x, y, c, kW, kH);
                // The comparison's bool adds one for each mismatching pixel, so a single count
                // covers the whole image.
                wrong += image.Pixel(x, y) != Pattern(s.x, s.y, 1);
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
        // What changed lies inside the image.
        const gCRect changed = image.TakeChanged();
        EXPECT_TRUE(changed.left >= 0 && changed.top >= 0 && changed.right <= kW && changed.bottom <= kH) << c.what;
    }
}

TEST(WindowImage, CopiesAreClippedAndSizesKept)
{
    CImage source(10, 8, kImageHeap);
    Fill(&source, 2);
    CWindowImage image;
    // A zero width is rejected.
    EXPECT_EQ(image.Resize(0, 5), kResultBadParameter);
    ASSERT_EQ(image.Resize(12, 6), 0);
    // The rectangle is clipped to the 10x8 source and the 12x6 image, which leaves {0, 0, 10, 6}.
    image.CopyFrom(source.pixels, 10, 8, source.strideBytes, {-5, -5, 50, 50});
    EXPECT_EQ(image.TakeChanged(), (gCRect{0, 0, 10, 6}));
    EXPECT_EQ(image.Pixel(9, 5), Pattern(9, 5, 2));
    // Column 11 lies past the 10-wide source, so it keeps the zero a newly sized image starts
    // with.
    EXPECT_EQ(image.Pixel(11, 0), 0u);
    // Growing keeps what both sizes share.
    ASSERT_EQ(image.Resize(20, 10), 0);
    EXPECT_EQ(image.Pixel(9, 5), Pattern(9, 5, 2));
    EXPECT_EQ(image.Pixel(19, 9), 0u);
    // Resizing reports no change, and the earlier TakeChanged emptied the changed rectangle.
    EXPECT_EQ(image.TakeChanged(), gCRect{});
}

namespace {

struct PresentFixture : ::testing::Test {
    // Declared first, so the services are installed before app creates the window and are removed
    // after it, because members are destroyed in reverse order.
    tztest::ShellServices services;
    tztest::TestApp app;
    tztest::RecordingRoot* root = nullptr;
    CWinWindow* window = nullptr;

    void SetUp() override
    {
        // A null log means this root records nothing.
        root = new tztest::RecordingRoot(nullptr);
        ASSERT_EQ(app.CreateMainWindow(root, -1, 40, 25, gCString(u"Main"), true), 0);
        window = static_cast<CWinWindow*>(CAppBase::GetMainWindow());
        ASSERT_NE(root->backBuffer, nullptr);
    }
    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
    // The cast holds because ShellServices installs fake native windows.
    platform::FakeNativeWindow& Native() { return *static_cast<platform::FakeNativeWindow*>(window->Native()); }
    void PresentAll()
    {
        ASSERT_TRUE(window->BeginPresent());
        window->PresentRect({0, 0, 40, 25});
        window->EndPresent();
    }
    int32_t Differences()
    {
        int32_t wrong = 0;
        for (int32_t y = 0; y < 25; ++y)
            for (int32_t x = 0; x < 40; ++x) wrong += window->windowImage.Pixel(x, y) != At(root->backBuffer, x, y);
        return wrong;
    }
};

} // namespace

TEST_F(PresentFixture, ScrollThenPresentGivesTheShiftedImage)
{
    for (const ScrollCase& c : kScrolls) {
        Fill(root->backBuffer, 3);
        // Window image and back buffer agree before each scroll.
        PresentAll();
        // The root moves its content in the back buffer the same way and repaints what the move
        // did not fill; only that is presented after the scroll.
        CImage before(40, 25, kImageHeap);
        Fill(&before, 3);
        for (int32_t y = 0; y < 25; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(root->backBuffer->pixels + size_t(y) * size_t(root->backBuffer->strideBytes));
            for (int32_t x = 0; x < 40; ++x) {
                const gCPoint s = SourceOf(x, y, c, 40, 25);
                // Pixels the move reaches get the shifted seed-3 content; every other pixel gets
                // seed 4, which the window image cannot hold yet, so a missed present shows up as
                // a difference.
                row[x] = s == gCPoint{x, y} ? Pattern(x, y, 4) : At(&before, s.x, s.y);
            }
        }
        const int32_t presents = Native().presents;
        ASSERT_TRUE(window->BeginPresent());
        // The scroll and all the one-pixel presents share one Begin/End pair.
        window->ScrollWindowRect(c.rect, c.delta);
        for (int32_t y = 0; y < 25; ++y)
            for (int32_t x = 0; x < 40; ++x)
                if (SourceOf(x, y, c, 40, 25) == gCPoint{x, y}) window->PresentRect({x, y, x + 1, y + 1});
        window->EndPresent();
        EXPECT_EQ(Differences(), 0) << c.what;
        // Exactly one native present, so the many PresentRect calls in the pair are batched.
        EXPECT_EQ(Native().presents, presents + 1) << c.what;
    }
}

TEST_F(PresentFixture, PaintShowsTheBackBufferWithoutCompositing)
{
    Fill(root->backBuffer, 5);
    const uint32_t frames = root->GetFrameCount();
    const gCRect pending{3, 4, 10, 12};
    // A pending invalid rectangle lets the test show that painting does not make the root redraw
    // it.
    root->InvalidateRect(&pending, 0);
    const int32_t dirty = root->dirtyRegion.Count();
    window->OnPaint();
    EXPECT_EQ(Differences(), 0);
    EXPECT_EQ(Native().lastPresented, (platform::ScreenRect{0, 0, 40, 25}));
    // An unchanged frame count and dirty region, plus (5, 5) still holding seed 5, show that the
    // root neither rendered nor consumed the pending area.
    EXPECT_EQ(root->GetFrameCount(), frames);
    EXPECT_EQ(root->dirtyRegion.Count(), dirty);
    EXPECT_EQ(At(root->backBuffer, 5, 5), Pattern(5, 5, 5));

    // While updates are suspended painting copies nothing.
    Fill(root->backBuffer, 6);
    // With the guard set, the seed-6 fill must not reach the window image.
    root->SetGuardValue(1);
    window->OnPaint();
    EXPECT_EQ(window->windowImage.Pixel(0, 0), Pattern(0, 0, 5));
    root->SetGuardValue(0);
}
