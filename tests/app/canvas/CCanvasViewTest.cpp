// The canvas in its view: the canvas <-> view mapping, zoom, rotation and scroll clamping, the band
// covers of rotated rectangles, invalidation, the drop shadow's profiles, panning and view binding.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CWindowImage.h"
#include "tests/framework/widgets/core/PresentingWindow.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/WidgetTrees.h"

namespace {

using testsupport::CanvasTargets;

// A canvas of w x h cells in a view that fills a root of viewW x viewH, the view at the root's origin.
struct ViewedCanvas {
    // Width and height are set directly rather than through SetSize, so no image buffers exist;
    // only the mapping state is set up. Unlike BoundCanvas, the view is not given kCanvasViewId.
    ViewedCanvas(int32_t w, int32_t h, int32_t viewW = 1000, int32_t viewH = 800) : root(viewW, viewH)
    {
        view = AddWidget(&root, gCRect{0, 0, viewW, viewH});
        EXPECT_EQ(canvas.Init(), 0);
        EXPECT_EQ(canvas.AttachView(view), 0);
        canvas.width = w;
        canvas.height = h;
    }
    // The zoom is derived from the rectangle's width alone: {100, 50, 500, 450} on a 200-wide
    // canvas gives zoom 2.
    void Place(const gCRect& r)
    {
        canvas.canvasRect = r;
        canvas.zoom = float(r.right - r.left) / float(canvas.width);
    }
    // Built first and destroyed last, so the message targets outlive the canvas.
    CanvasTargets targets;
    CCanvas canvas;
    RecordingRoot root;
    CWidget* view = nullptr;
};

bool Near(const gCFPoint& a, const gCFPoint& b, float tolerance)
{
    // The tolerance applies to each axis separately, so the test accepts a square around b rather
    // than a disc.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Whether p lies in r turned by angle about centre c (r in view coordinates).
bool InTurnedRect(float px, float py, const gCRect& r, gCFPoint c, float angle)
{
    // The point is turned back by -angle (radians, as std::cos takes) about c and then tested
    // against the unturned rectangle, edges included.
    const float dx = px - c.x;
    const float dy = py - c.y;
    const float x = c.x + dx * std::cos(-angle) - dy * std::sin(-angle);
    const float y = c.y + dx * std::sin(-angle) + dy * std::cos(-angle);
    return x >= float(r.left) && x <= float(r.right) && y >= float(r.top) && y <= float(r.bottom);
}

bool InRegion(const CRegion& region, int32_t x, int32_t y)
{
    // Region rectangles are half-open, so a pixel on a right or bottom edge is outside.
    for (int32_t i = 0; i < region.Count(); ++i) {
        const gCRect r = region.GetRect(i);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

// These hooks fail every allocation and reallocation while they are installed.
void* NoAlloc(size_t) { return nullptr; }
void* NoRealloc(void*, size_t) { return nullptr; }

gCFPoint CentreOf(const gCRect& r)
{
    // The rectangle's integer centre, converted to floats for the turning helpers.
    const gCPoint c = r.Centre();
    return {float(c.x), float(c.y)};
}

} // namespace

TEST(CCanvasView, MappingExamples)
{
    ViewedCanvas v(200, 200);
    v.Place(gCRect{100, 50, 500, 450});
    gCFPoint p{10, 20};
    // At zoom 2 with the corner at (100, 50), canvas (10, 20) maps to (100 + 20, 50 + 40).
    v.canvas.CanvasToView(p);
    EXPECT_EQ(p, (gCFPoint{120, 90}));
    v.canvas.ViewToCanvas(p);
    EXPECT_EQ(p, (gCFPoint{10, 20}));

    v.canvas.flipX = 1;
    p = {0, 0};
    // Under flipX the canvas origin maps to the right edge of the placed rectangle.
    v.canvas.CanvasToView(p);
    EXPECT_EQ(p, (gCFPoint{500, 50}));
    v.canvas.flipX = 0;

    // A quarter turn takes the top-left corner to the top-right corner of the turned square.
    v.canvas.rotation = 0.25f;
    p = {0, 0};
    // The 400-square is centred on (300, 250). A quarter turn about that centre takes corner (100,
    // 50) to (500, 50), up to float rounding.
    v.canvas.CanvasToView(p);
    EXPECT_TRUE(Near(p, gCFPoint{500, 50}, 1e-3f)) << p.x << "," << p.y;

    gCPenSample sample{120, 90, 0.7f};
    v.canvas.rotation = 0.0f;
    // The pen-sample overload maps only x and y; pressure passes through unchanged.
    v.canvas.ViewToCanvas(sample);
    EXPECT_EQ(sample.x, 10.0f);
    EXPECT_EQ(sample.y, 20.0f);
    EXPECT_EQ(sample.pressure, 0.7f);
}

// ViewToCanvas undoes CanvasToView for every zoom of the ladder, rotation and flip, with the view
// away from the root's origin.
TEST(CCanvasView, MappingIsAnInverse)
{
    // The view is moved to (30, 40) inside the root, so the mapping's view offset is tested too.
    ViewedCanvas v(300, 200);
    (void)v.view->SetPosition(30, 40, 0);
    const float zooms[] = {0.05f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f, 5.0f, 8.0f};
    const float turns[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 0.999f};
    const gCFPoint points[] = {{0, 0}, {300, 200}, {17.25f, 133.5f}, {-40, 260}};
    for (float z : zooms)
        for (float t : turns)
            for (int32_t flips = 0; flips < 4; ++flips) {
                v.canvas.zoom = z;
                v.canvas.rotation = t;
                v.canvas.flipX = flips & 1;
                v.canvas.flipY = flips >> 1;
                // The placed size is rounded from the zoom as a real placement would be, and put
                // at (-7, 11) so the origin is not at zero.
                const int32_t w = int32_t(std::nearbyint(300 * z));
                const int32_t h = int32_t(std::nearbyint(200 * z));
                v.canvas.canvasRect = gCRect{-7, 11, -7 + w, 11 + h};
                for (const gCFPoint& q : points) {
                    gCFPoint p = q;
                    v.canvas.CanvasToView(p);
                    // CanvasToView gives coordinates without the view's position, while
                    // ViewToCanvas takes them with it (DrawScene adds the frame origin the same
                    // way), so the offset is added in between.
                    p = p + gCFPoint{30, 40};
                    v.canvas.ViewToCanvas(p);
                    ASSERT_TRUE(Near(p, q, 0.01f)) << "zoom " << z << " turns " << t << " flips " << flips << ": ("
                                                   << q.x << "," << q.y << ") came back as (" << p.x << "," << p.y
                                                   << ")";
                }
            }
}

TEST(CCanvasView, RotationIsKeptInOneTurn)
{
    struct Case {
        float in, out;
    };
    for (const Case& k : {Case{1.25f, 0.25f}, Case{-0.25f, 0.75f}, Case{3.0f, 0.0f}, Case{0.5f, 0.5f}}) {
        CCanvas c;
        // Rotation is in turns and is wrapped into [0, 1): 1.25 gives 0.25, -0.25 gives 0.75, and
        // 3 gives 0.
        c.SetRotation(k.in, 0);
        EXPECT_FLOAT_EQ(c.rotation, k.out) << k.in;
    }
    CCanvas c;
    // -1e-9 plus one rounds to 1.0f in float, so this checks that the wrap still ends strictly
    // below 1.
    c.SetRotation(-1e-9f, 0);
    EXPECT_GE(c.rotation, 0.0f);
    EXPECT_LT(c.rotation, 1.0f);
}

TEST(CCanvasView, RotationWhileNavigatingTurnsALargeCanvasAboutTheWindowCentre)
{
    ViewedCanvas v(1000, 1000, 800, 600);
    v.Place(gCRect{0, 0, 1000, 1000});
    v.canvas.navigating = 1;
    // The 1000-square centred on (500, 500) is turned about the view centre (400, 300). The offset
    // (100, 200) becomes (-200, 100), so the new centre is (200, 400), giving {-300, -100, 700,
    // 900}.
    v.canvas.SetRotation(0.25f, 0);
    EXPECT_EQ(v.canvas.canvasRect, (gCRect{-300, -100, 700, 900}));
    // A canvas that fits turns about its own centre.
    ViewedCanvas small(100, 100, 800, 600);
    small.Place(gCRect{10, 10, 110, 110});
    small.canvas.navigating = 1;
    small.canvas.SetRotation(0.25f, 0);
    EXPECT_EQ(small.canvas.canvasRect, (gCRect{10, 10, 110, 110}));
}

TEST(CCanvasView, SetZoomKeepsThePointUnderTheCentreOrTheRectangleCentre)
{
    // The parent's centre (500, 400) lies on the canvas: the canvas point under it stays.
    ViewedCanvas v(400, 300);
    v.Place(gCRect{300, 250, 700, 550});
    gCFPoint before{500, 400};
    v.canvas.ViewToCanvas(before);
    // The 400 x 300 canvas at zoom 3 becomes 1200 x 900. The canvas point under the centre may
    // drift by less than one view pixel, which is a third of a canvas cell at this zoom.
    v.canvas.SetZoom(3.0f, 0);
    EXPECT_EQ(v.canvas.canvasRect.right - v.canvas.canvasRect.left, 1200);
    EXPECT_EQ(v.canvas.canvasRect.bottom - v.canvas.canvasRect.top, 900);
    gCFPoint after{500, 400};
    v.canvas.ViewToCanvas(after);
    EXPECT_TRUE(Near(before, after, 1.0f / 3.0f));

    // The centre lies off the canvas: the rectangle keeps its centre.
    ViewedCanvas off(100, 100);
    off.Place(gCRect{20, 20, 120, 120});
    // The centre (70, 70) is kept: 50 wide around it gives {45, 45, 95, 95}.
    off.canvas.SetZoom(0.5f, 0);
    EXPECT_EQ(off.canvas.canvasRect, (gCRect{45, 45, 95, 95}));
    // After this call, the one with a final 1, the root has been flushed.
    off.canvas.SetZoom(0.25f, 1);
    EXPECT_EQ(off.canvas.canvasRect.right - off.canvas.canvasRect.left, 25);
    EXPECT_GT(off.root.flushes, 0);
}

TEST(CCanvasView, ClampScrollKeepsTheCanvasReachable)
{
    struct Case {
        int32_t width, left, wantLeft;
    };
    // The view is 1000 wide. A 100-wide canvas is pulled wholly inside: -50 becomes 0 and 950
    // becomes 900. A 3000-wide canvas is clamped to a left of at most 500 and a right of at least
    // 500: 600 becomes 500, -2600 becomes -2500. A placement already within these limits stays.
    const Case cases[] = {{100, -50, 0},    {100, 950, 900},  {100, 400, 400},
                          {3000, 600, 500}, {3000, -2600, -2500}, {3000, -1000, -1000}};
    for (const Case& k : cases) {
        ViewedCanvas v(k.width, 10);
        v.Place(gCRect{k.left, 100, k.left + k.width, 110});
        v.canvas.ClampScroll(0);
        EXPECT_EQ(v.canvas.canvasRect.left, k.wantLeft) << k.width << " at " << k.left;
        EXPECT_EQ(v.canvas.canvasRect.right - v.canvas.canvasRect.left, k.width);
    }
}

TEST(CCanvasView, ShadowProfiles)
{
    ViewedCanvas v(100, 60);
    v.Place(gCRect{200, 100, 300, 160});
    v.canvas.shadowStale = 1;
    v.canvas.UpdateShadow(0);
    // The shadow reaches 7 pixels past the canvas to the left and top and 11 to the right and
    // bottom. That gives 311 - 193 = 118 columns and 171 - 93 = 78 rows, and the redraw rectangle
    // equals it.
    EXPECT_EQ(v.canvas.shadowRect, (gCRect{193, 93, 311, 171}));
    EXPECT_EQ(v.canvas.redrawRect, (gCRect{193, 93, 311, 171}));
    ASSERT_EQ(v.canvas.shadowColumns.count, 118);
    ASSERT_EQ(v.canvas.shadowRows.count, 78);
    const uint32_t* cols = v.canvas.shadowColumns.data;
    const uint32_t* rows = v.canvas.shadowRows.data;
    // Profiles are fixed-point with 65536 as the full column weight; middle rows carry the lower
    // constant 24672.
    EXPECT_EQ(cols[13], 65536u);
    EXPECT_EQ(cols[14], 65536u);
    EXPECT_EQ(cols[103], 65536u);
    EXPECT_EQ(rows[13], 24672u);
    EXPECT_EQ(rows[64], 24672u);
    // The first of the 14 ramp entries is the Gaussian exp(-t^2 / 2) taken 13 quarter-steps out,
    // scaled by 65536.
    EXPECT_EQ(cols[0], uint32_t(std::nearbyint(std::exp(-(13 * 0.25f) * (13 * 0.25f) / 2) * 65536)));
    // Each ramp rises strictly toward the middle, and each profile is mirrored end to end.
    for (int32_t i = 0; i < 14; ++i) {
        EXPECT_EQ(cols[i], cols[117 - i]);
        EXPECT_EQ(rows[i], rows[77 - i]);
        if (i > 0) {
            EXPECT_GT(cols[i], cols[i - 1]);
        }
    }
    // UpdateShadow clears the stale flag once the profiles are built.
    EXPECT_EQ(v.canvas.shadowStale, 0);

    // A soft size of 0.1 makes flat profiles; a shadow smaller than two ramps meets in the middle.
    v.canvas.shadowSize = 0.1f;
    v.canvas.shadowStale = 1;
    v.canvas.UpdateShadow(0);
    for (int32_t i = 0; i < v.canvas.shadowColumns.count; ++i) ASSERT_EQ(v.canvas.shadowColumns.data[i], 65536u);
    for (int32_t i = 0; i < v.canvas.shadowRows.count; ++i) ASSERT_EQ(v.canvas.shadowRows.data[i], 24672u);
    v.canvas.shadowSize = 40.0f;
    v.canvas.shadowStale = 1;
    v.canvas.UpdateShadow(0);
    const int32_t n = v.canvas.shadowRows.count;
    // At shadowSize 40 the rows profile covers the 60 canvas rows plus 96 on each side, 252 in
    // all.
    EXPECT_EQ(n, 60 + 2 * 96);
    EXPECT_EQ(v.canvas.shadowRows.data[n / 2 - 1], 24672u);
    EXPECT_LT(v.canvas.shadowRows.data[0], 24672u);
}

TEST(CCanvasView, InvalidateRect)
{
    ViewedCanvas v(200, 200, 600, 600);
    v.root.Forget();
    // Nothing without a canvas area, not even the flush.
    v.canvas.InvalidateRect(gCRect{0, 0, 10, 10}, 1);
    EXPECT_TRUE(v.root.dirty.empty());
    EXPECT_EQ(v.root.flushes, 0);

    struct Case {
        int32_t flipX, flipY;
        gCRect want;
    };
    // The rectangle is offset by the canvas's corner and mirrored within it under a flip, without
    // scaling. {0, 0, 10, 20} at corner (100, 50) gives {100, 50, 110, 70}; flipped across x it
    // gives {490, 50, 500, 70}.
    const Case cases[] = {{0, 0, {100, 50, 110, 70}}, {1, 0, {490, 50, 500, 70}}, {0, 1, {100, 430, 110, 450}}};
    for (const Case& k : cases) {
        v.root.Forget();
        v.Place(gCRect{100, 50, 500, 450});
        v.canvas.flipX = k.flipX;
        v.canvas.flipY = k.flipY;
        v.canvas.InvalidateRect(gCRect{0, 0, 10, 20}, 1);
        ASSERT_EQ(v.root.dirty.size(), 1u);
        EXPECT_EQ(v.root.dirty[0], k.want);
        EXPECT_EQ(v.root.flushes, 1);
    }

    // Under rotation the box reaches the view's last column and row.
    v.root.Forget();
    v.canvas.flipX = v.canvas.flipY = 0;
    v.Place(gCRect{300, 200, 700, 600});
    v.canvas.rotation = 0.1f;
    // The turned 400-square's box overflows the 600 x 600 view and is clipped to its right and
    // bottom edges.
    v.canvas.InvalidateRect(gCRect{0, 0, 400, 400}, 0);
    ASSERT_EQ(v.root.dirty.size(), 1u);
    EXPECT_EQ(v.root.dirty[0].right, 600);
    EXPECT_EQ(v.root.dirty[0].bottom, 600);
}

// The outer cover holds every pixel the turned rectangle touches; the inner cover holds only
// pixels wholly inside it; the bands reach the view's last row.
TEST(CCanvasView, BandCoversHoldTheTurnedRectangle)
{
    const int32_t W = 300, H = 200;
    ViewedCanvas v(100, 100, W, H);
    // One rectangle inside the canvas, one that runs past the view's bottom and sides, and one
    // only 3 pixels wide.
    const gCRect rects[] = {{60, 40, 240, 160}, {-50, 120, 250, 330}, {100, 80, 103, 200}};
    const float turns[] = {0.03f, 0.125f, 0.25f, 0.4f, 0.5f, 0.77f};
    for (const gCRect& r : rects)
        for (float t : turns) {
            v.Place(gCRect{80, 30, 230, 180});
            v.canvas.rotation = t;
            // Angle gives the rotation in radians, as InTurnedRect expects.
            const float a = v.canvas.Angle();
            const gCFPoint c = CentreOf(v.canvas.canvasRect);
            CRegion outer, inner;
            ASSERT_EQ(v.canvas.CoverRotatedRect(r, outer, 1), 0);
            ASSERT_EQ(v.canvas.CoverRotatedRect(r, inner, 0), 0);
            // A cover built from bands stays at ten rectangles or fewer.
            ASSERT_LE(outer.Count(), 10);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = -60; x < W + 60; ++x) {
                    bool touched = false;
                    // A pixel counts as touched when any of nine sample points near its corners
                    // and centre lies in the turned rectangle.
                    for (float fy : {0.02f, 0.5f, 0.98f})
                        for (float fx : {0.02f, 0.5f, 0.98f})
                            touched = touched || InTurnedRect(float(x) + fx, float(y) + fy, r, c, a);
                    if (touched) {
                        ASSERT_TRUE(InRegion(outer, x, y))
                            << "turns " << t << " rect " << r.left << "," << r.top << ": pixel " << x << "," << y;
                    }
                    if (InRegion(inner, x, y)) {
                        // A pixel of the inner cover must have all four near-corner points inside
                        // the turned rectangle.
                        for (float fy : {0.001f, 0.999f})
                            for (float fx : {0.001f, 0.999f})
                                ASSERT_TRUE(InTurnedRect(float(x) + fx, float(y) + fy, r, c, a))
                                    << "turns " << t << ": inner pixel " << x << "," << y << " leaves the rectangle";
                    }
                }
        }
    // Unturned, both covers are the rectangle itself.
    v.canvas.rotation = 0.0f;
    CRegion plain;
    ASSERT_EQ(v.canvas.CoverRotatedRect(gCRect{1, 2, 3, 4}, plain, 0), 0);
    ASSERT_EQ(plain.Count(), 1);
    EXPECT_EQ(plain.GetRect(0), (gCRect{1, 2, 3, 4}));
}

namespace {

// A window whose screen image takes the root's scrolls and presented rectangles as a real one does.
class ScreenWindow : public tztest::PresentingWindow {
public:
    // Applies the root's scroll to the screen image, as a real window's contents would move.
    void ScrollWindowRect(const gCRect& r, const gCPoint& d) override { screen.Scroll(r, d); }
    void PresentRect(const gCRect& r) override
    {
        CImage* back = backdrop->backBuffer;
        void* data = nullptr;
        // If the back buffer cannot be locked, nothing is copied to the screen.
        if (back->LockAll(&data) != 0) return;
        screen.CopyFrom(back->pixels, back->width, back->height, back->strideBytes, r);
        (void)back->UnlockAll();
    }
    CWindowImage screen;
    CBackdrop* backdrop = nullptr;
};

uint32_t Mix(int32_t x, int32_t y, uint32_t salt)
{
    // A hash of x, y and salt; different salts keep canvas and shadow pixels apart.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ salt;
    h ^= h >> 13;
    // The top byte is always 0xFF.
    return 0xFF000000u | (h * 2654435761u >> 8);
}

// The view's draw handler of the panning test: canvas pixels by canvas cell, shadow pixels by their
// place relative to the canvas, desk pixels by their place in the view.
int32_t DrawScene(int64_t user, CWidget* view, const gCRect* rect, CImageBase* image, int32_t)
{
    // The draw handler's user value is the canvas pointer passed to SetDrawHandler.
    const CCanvas& c = *gMessagePointer<CCanvas>(user);
    const float a = c.Angle();
    const gCFPoint centre = CentreOf(c.canvasRect);
    return ForEachLocalPixel(image, *rect, [&](uint32_t& p, int32_t x, int32_t y) {
        const float px = float(x) + 0.5f;
        const float py = float(y) + 0.5f;
        if (InTurnedRect(px, py, c.canvasRect, centre, a)) {
            // The pixel centre is moved into root coordinates before ViewToCanvas, which takes
            // them that way.
            gCFPoint q{px + float(view->frameRect.left), py + float(view->frameRect.top)};
            c.ViewToCanvas(q);
            p = Mix(int32_t(std::floor(q.x)), int32_t(std::floor(q.y)), 1);
        } else if (InTurnedRect(px, py, c.shadowRect, centre, a)) {
            // Shadow pixels depend on their offset from canvasRect, so they move with the canvas
            // when it is panned.
            p = Mix(x - c.canvasRect.left, y - c.canvasRect.top, 2);
        } else {
            // Desk pixels depend only on their place in the view, so a pan must leave them
            // unchanged.
            p = 0xFF000000u | uint32_t(x * 3) << 8 | uint32_t(y * 5);
        }
    });
}

// Records the zoom and placement sent by pointer, and the root's update guard as they arrive.
class ZoomAndPlacement : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        order.push_back(message);
        if (message == kMsgZoom) {
            // The zoom and the guard value are read during the call, while the pointer is valid
            // and the guard is in its sending state.
            zoom = *gMessagePointer<float>(value);
            guardWhileSent = guard ? guard->GetGuardValue() : -1;
        }
        if (message == kMsgCanvasPlacement) {
            const int32_t* p = gMessagePointer<int32_t>(value);
            // The placement arrives as a pointer to two int32 values, x then y.
            placement = {p[0], p[1]};
        }
        return 0;
    }
    std::vector<uint32_t> order;
    float zoom = 0.0f;
    gCPoint placement{};
    CBackdrop* guard = nullptr;
    int32_t guardWhileSent = -1;
};

} // namespace

// Panning shifts the inside and repaints the edges; the screen then shows what a full repaint shows.
TEST(CCanvasView, MoveViewToEqualsAFullRepaint)
{
    struct Case {
        float turns;
        gCPoint to;
    };
    // Turned and unturned pans, including one far off to the left at -900.
    const Case cases[] = {{0.0f, {260, 130}}, {0.1f, {217, 141}}, {0.3f, {160, 190}},
                          {0.62f, {300, 60}}, {0.1f, {-900, 40}}, {0.9f, {120, 150}}};
    for (const Case& k : cases) {
        CanvasTargets targets;
        CCanvas canvas;
        CBackdrop root;
        ScreenWindow window;
        window.backdrop = &root;
        // The root and the screen image share a 420 x 300 size, so PresentRect copies back-buffer
        // pixels to the same places.
        ASSERT_EQ(root.SetSize(420, 300, 0), 0);
        ASSERT_EQ(window.screen.Resize(420, 300), 0);
        root.window = &window;
        root.flushEnabled = 1;
        CWidget* view = AddWidget(&root, gCRect{20, 10, 400, 290});
        ASSERT_EQ(canvas.Init(), 0);
        ASSERT_EQ(canvas.AttachView(view), 0);
        view->SetDrawHandler(&DrawScene, gMessageValue(&canvas));
        canvas.width = 120;
        canvas.height = 90;
        canvas.zoom = 1.0f;
        canvas.canvasRect = gCRect{130, 100, 250, 190};
        canvas.SetRotation(k.turns, 0);
        canvas.shadowStale = 1;
        canvas.UpdateShadow(0);
        const gCRect all{0, 0, 420, 300};
        // A full invalidation with flush paints the scene onto the screen before the pan.
        root.InvalidateRect(&all, 1);

        canvas.MoveViewTo(k.to.x, k.to.y);
        // After the pan, the screen is copied, then fully repainted and compared pixel by pixel;
        // only the first three differences are reported, but all of them are counted.
        std::vector<uint32_t> panned(window.screen.Pixels(), window.screen.Pixels() + 420 * 300);
        root.InvalidateRect(&all, 1);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 420; ++x)
                if (panned[size_t(y) * 420 + size_t(x)] != window.screen.Pixel(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "turns " << k.turns << " to " << k.to.x << "," << k.to.y << ": pixel " << x
                                  << "," << y << " differs";
        EXPECT_EQ(wrong, 0);
        // The draw handler and the root's window pointer are cleared before the locals go out of
        // scope; the window is destroyed before the root.
        view->handlers[kDrawHandler] = {};
        root.window = nullptr;
    }
}

TEST(CCanvasView, AttachViewBindsOnceThenRefits)
{
    CanvasTargets targets;
    RecordingRoot root(800, 600);
    CWidget* view = AddWidget(&root, gCRect{0, 0, 800, 600}, 0);
    CCanvas canvas;
    ASSERT_EQ(canvas.Init(), 0);
    // A null view is refused before anything is bound.
    EXPECT_EQ(canvas.AttachView(nullptr), kResultBadParameter);
    ASSERT_EQ(canvas.AttachView(view), 0);
    EXPECT_EQ(canvas.view, view);
    EXPECT_EQ(view->shown, 1);
    // One binding installs the mouse, button, wheel, gesture and draw handlers on the view and
    // shows it.
    for (int32_t h : {kMouseMoveHandler, kLButtonDownHandler, kRButtonDownHandler, kWheelHandler, kGestureHandler,
                      kDrawHandler})
        EXPECT_NE(view->GetHandler(h), nullptr) << h;
    EXPECT_EQ(view->handlers[kDrawHandler].user, gMessageValue(&canvas));

    // Bound already: the canvas is fitted and placed again through the document target.
    canvas.width = 1600;
    canvas.height = 900;
    canvas.flipX = 1;
    canvas.rotation = 0.3f;
    // A second call on the bound view refits instead of binding again: it resets flipX and
    // rotation and sends the placement and then the zoom.
    ASSERT_EQ(canvas.AttachView(view), 0);
    EXPECT_EQ(canvas.flipX, 0);
    EXPECT_EQ(canvas.rotation, 0.0f);
    ASSERT_EQ(targets.backbone.sent.size(), 2u);
    EXPECT_EQ(targets.backbone.sent[0].message, kMsgCanvasPlacement);
    EXPECT_EQ(targets.backbone.sent[1].message, kMsgZoom);
}

TEST(CCanvasView, FitToViewPlacesThroughTheDocumentTarget)
{
    CBackdrop root;
    root.frameRect = root.extentRect = gCRect{0, 0, 1000, 800};
    CWidget* view = AddWidget(&root, gCRect{0, 0, 1000, 800});
    CCanvas canvas;
    // The 2000 x 400 canvas fits the 1000 x 800 view at zoom 0.5, giving 1000 x 200, placed at x 0
    // and y (800 - 200) / 2 = 300.
    canvas.width = 2000;
    canvas.height = 400;
    canvas.flipY = 1;
    ASSERT_EQ(canvas.AttachView(view), 0);
    root.SetGuardValue(3);
    ZoomAndPlacement recorder;
    recorder.guard = &root;
    gSetBackboneTarget(&recorder);
    canvas.FitToView();
    gSetBackboneTarget(nullptr);
    // The guard is raised to 1 while the zoom is sent and restored to 3 afterwards.
    EXPECT_EQ(root.GetGuardValue(), 3);
    EXPECT_EQ(canvas.flipY, 0);
    const std::vector<uint32_t> order = {kMsgViewChange, kMsgZoom, kMsgCanvasPlacement, kMsgViewChange};
    EXPECT_EQ(recorder.order, order);
    EXPECT_EQ(recorder.zoom, 0.5f);
    EXPECT_EQ(recorder.placement, (gCPoint{0, 300}));
    EXPECT_EQ(recorder.guardWhileSent, 1);
}

// Without memory for the band covers the canvas stays where it is and the view is only flushed;
// without memory for the shadow profiles the shadow shrinks to the canvas and nothing is invalidated.
TEST(CCanvasView, OutOfMemoryLeavesThePlacement)
{
    for (float turns : {0.0f, 0.2f}) {
        // Once unturned and once turned, to cover both ways a move can be carried out.
        ViewedCanvas v(100, 100);
        v.Place(gCRect{100, 100, 200, 200});
        v.canvas.rotation = turns;
        v.root.Forget();
        {
            // Every allocation inside this block fails, for both the move and the shadow rebuild.
            gCScopedAllocHooks hooks(NoAlloc, NoRealloc, gDefaultFree);
            v.canvas.MoveViewTo(300, 300);
            v.canvas.shadowStale = 1;
            v.canvas.UpdateShadow(0);
        }
        EXPECT_EQ(v.canvas.canvasRect, (gCRect{100, 100, 200, 200}));
        EXPECT_EQ(v.canvas.shadowRect, v.canvas.canvasRect);
        // Exactly one flush and no invalidated rectangle: the failed move leaves only the flush.
        EXPECT_EQ(v.root.flushes, 1);
        EXPECT_TRUE(v.root.dirty.empty());
    }
}
