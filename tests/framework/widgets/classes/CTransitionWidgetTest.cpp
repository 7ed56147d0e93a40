// The transition widget: snapshots of live widgets, frame preparation, and the cross-fade, twirl and
// noise dissolve frames, also driven by a time track on a fake clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage16.h"
#include "framework/imaging/gCNoiseSeed.h"
#include "framework/platform/Clock.h"
#include "framework/widgets/classes/CTransitionWidget.h"
#include "framework/widgets/effects/CTimeTrack.h"
#include "tests/support/WidgetTrees.h"

namespace {

uint32_t PixelAt(CImageBase* image, int32_t x, int32_t y)
{
    CImNav nav(image, nullptr);
    return nav.Row(y)[x];
}

CImage* Solid(int32_t w, int32_t h, uint32_t colour)
{
    auto* image = new CImage(w, h);
    CImNav nav(image, nullptr);
    nav.Fill(colour);
    return image;
}

// Opaque, different at every pixel.
uint32_t Pattern(int32_t x, int32_t y) { return 0xFF000000u | ((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) >> 8; }

CImage* Patterned(int32_t w, int32_t h)
{
    auto* image = new CImage(w, h);
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = Pattern(x, y);
    return image;
}

// A free-standing transition widget of the given size.
struct Transition {
    Transition(int32_t w, int32_t h)
    {
        widget.frameRect = {0, 0, w, h};
        widget.extentRect = widget.frameRect;
        widget.shown = 1;
    }
    int32_t Step(float x) { return widget.SetProgress(x, 0); }
    uint32_t At(int32_t x, int32_t y) { return PixelAt(widget.image, x, y); }

    CTransitionWidget widget;
};

int32_t Failing(int32_t, CTransitionWidget*, float) { return kResultBusy; }

TEST(TransitionWidget, SetProgressPreparesTheImageAndKeepsProgressOnFailure)
{
    Transition t(6, 4);
    EXPECT_EQ(t.widget.GetTypeCode(), gFourCC("xnwg"));
    EXPECT_EQ(t.widget.progress, -1.0f);
    // No source and no procedure: only the image is made and the progress stored.
    t.widget.procedure = gTransitionCrossFade;
    ASSERT_EQ(t.Step(0.25f), 0);
    ASSERT_NE(t.widget.image, nullptr);
    EXPECT_EQ(t.widget.image->width, 6);
    EXPECT_EQ(t.widget.image->height, 4);
    EXPECT_EQ(t.At(3, 2), 0u);
    EXPECT_EQ(t.widget.progress, 0.25f);
    // A source but no procedure: the same.
    t.widget.procedure = nullptr;
    t.widget.sourceOne = Solid(6, 4, 0xFF112233u);
    ASSERT_EQ(t.Step(0.5f), 0);
    EXPECT_EQ(t.At(3, 2), 0u);
    EXPECT_EQ(t.widget.progress, 0.5f);
    // The image follows the widget's size.
    t.widget.frameRect = {0, 0, 9, 3};
    ASSERT_EQ(t.Step(0.5f), 0);
    EXPECT_EQ(t.widget.image->width, 9);
    EXPECT_EQ(t.widget.image->height, 3);
    // A failing procedure's code comes back and the progress stays.
    t.widget.procedure = Failing;
    EXPECT_EQ(t.Step(0.75f), kResultBusy);
    EXPECT_EQ(t.widget.progress, 0.5f);
}

TEST(TransitionWidget, MixIsAlphaCorrectAndKeepsChannelsInTheirBytes)
{
    struct Case {
        uint32_t p1, p2;
        int32_t v;
        uint32_t expected;
    } const cases[] = {
        {0x00000000u, 0xFF102030u, 128, 0x7F102030u}, // transparent first: the second at w x alpha
        {0xFF102030u, 0x00000000u, 128, 0x7F102030u}, // transparent second
        {0xFF408020u, 0xFF408020u, 77, 0xFF408020u},  // equal opaque pixels stay themselves
        {0xFF000000u, 0xFFFFFFFFu, 255, 0xFF000000u},
        {0xFF000000u, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
        // The two mixes round apart: the colour would be 256 and spill into the next channel.
        {0x02FFFFFFu, 0x01FFFFFFu, 1, 0x01FFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gTransitionMix(c.p1, c.p2, c.v), c.expected) << std::hex << c.p1 << " " << c.p2 << " " << c.v;
}

TEST(TransitionWidget, CrossFadeIsExactAtTheEnds)
{
    // Own image 5 x 2. Source one covers (0..2, 0); source two covers (1..3, 0..1).
    constexpr uint32_t kMarker = 0xFF0A0B0Cu, kOne = 0xC0FF8040u, kTwo = 0xFF2040A0u;
    Transition t(5, 2);
    t.widget.image = Solid(5, 2, kMarker);
    t.widget.sourceOne = Solid(3, 1, kOne);
    t.widget.sourceTwo = Solid(3, 2, kTwo);
    t.widget.offsetTwo = {1, 0};
    t.widget.procedure = gTransitionCrossFade;
    struct Probe {
        int32_t x, y;
        uint32_t at0, at1;
    } const probes[] = {
        {0, 0, kOne, kOne & 0x00FFFFFFu}, // source one only: gone at 1
        {1, 0, kOne, kTwo},               // both
        {2, 0, kOne, kTwo},
        {3, 0, kTwo & 0x00FFFFFFu, kTwo}, // source two only: not there at 0
        {2, 1, kTwo & 0x00FFFFFFu, kTwo},
        {0, 1, 0u, 0u},                   // neither, inside the union: cleared
        {4, 0, kMarker, kMarker},         // outside the union: left alone
    };
    for (float x : {0.0f, 1.0f}) {
        ASSERT_EQ(t.Step(x), 0);
        for (const Probe& p : probes)
            EXPECT_EQ(t.At(p.x, p.y), x == 0.0f ? p.at0 : p.at1) << "progress " << x << " at " << p.x << "," << p.y;
    }
    EXPECT_EQ(t.widget.drawnRect, (gCRect{0, 0, 4, 2}));
    // A lone source one fades by its alpha only and leaves the rest of the image alone.
    delete t.widget.sourceTwo;
    t.widget.sourceTwo = nullptr;
    ASSERT_EQ(t.Step(0.0f), 0);
    EXPECT_EQ(t.At(0, 0), kOne);
    EXPECT_EQ(t.At(3, 0), kTwo);
    ASSERT_EQ(t.Step(0.5f), 0);
    EXPECT_EQ(t.At(0, 0), (kOne & 0x00FFFFFFu) | (((kOne >> 8) * 129u) >> 24) << 24);
}

TEST(TransitionWidget, TwirlCentresAndEnds)
{
    constexpr uint32_t kOne = 0xFFFF0000u, kTwo = 0xFF0000FFu;
    Transition t(100, 80);
    t.widget.sourceOne = Solid(100, 80, kOne);
    t.widget.sourceTwo = Solid(100, 80, kTwo);
    t.widget.procedure = gTransitionTwirl;
    // At the ends one picture is scaled to nothing: it is skipped, the other fills the widget.
    ASSERT_EQ(t.Step(0.0f), 0);
    EXPECT_EQ(t.At(50, 40), kOne);
    EXPECT_EQ(t.At(1, 1), kOne);
    ASSERT_EQ(t.Step(1.0f), 0);
    EXPECT_EQ(t.At(50, 40), kTwo);
    // Halfway both are at half size, a full turn round, one about (0.5, 0.75) and two about (0.5, 0.25).
    ASSERT_EQ(t.Step(0.5f), 0);
    struct Probe {
        int32_t x, y;
        uint32_t expected;
    } const probes[] = {
        {50, 60, kOne}, {28, 45, kOne}, {71, 77, kOne}, {50, 20, kTwo}, {28, 2, kTwo}, {71, 35, kTwo},
        {10, 60, 0u},   {90, 20, 0u},   {20, 40, 0u},   {80, 79, 0u},
    };
    for (const Probe& p : probes) EXPECT_EQ(t.At(p.x, p.y), p.expected) << p.x << "," << p.y;

    // A lone source one spins away to nothing; what it drew before is cleared.
    Transition lone(40, 30);
    lone.widget.sourceOne = Solid(40, 30, kOne);
    lone.widget.procedure = gTransitionTwirl;
    ASSERT_EQ(lone.Step(0.0f), 0);
    EXPECT_EQ(lone.At(20, 15), kOne);
    ASSERT_EQ(lone.Step(1.0f), 0);
    CImNav nav(lone.widget.image, nullptr);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(nav.Row(y)[x], 0u) << x << "," << y;
}

// Every pixel of the own image: border pixels must equal border, inner ones inner(x, y).
template <class Inner>
void ExpectFrame(CImageBase* image, uint32_t border, Inner inner)
{
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == nav.width - 1 || y == nav.height - 1;
            ASSERT_EQ(nav.Row(y)[x], edge ? border : inner(x, y)) << x << "," << y;
        }
}

TEST(TransitionWidget, NoiseDissolveKeepsTheBorderAndEndsOnTheNewPicture)
{
    constexpr uint32_t kOne = 0xFF40C020u, kTwo = 0xFFA01060u, kMarker = 0xFF0A0B0Cu;
    Transition t(40, 30);
    t.widget.procedure = gTransitionNoiseDissolve;
    // Sources much larger than the widget, so that the ripples (largest next to the field's unfilled
    // last column and row) never read past their edges.
    t.widget.sourceOne = Solid(1200, 1100, kOne);
    t.widget.offsetOne = {-580, -535};
    t.widget.sourceTwo = Patterned(1200, 1100);
    t.widget.offsetTwo = {-580, -535};
    t.widget.image = Solid(40, 30, kMarker);
    ASSERT_EQ(t.Step(0.1f), 0);
    ExpectFrame(t.widget.image, kMarker, [](int32_t, int32_t) { return kOne; });
    ASSERT_EQ(t.Step(1.0f), 0);
    ExpectFrame(t.widget.image, kMarker, [](int32_t x, int32_t y) { return Pattern(x + 580, y + 535); });
    // A lone source two ends undisplaced at full strength as well.
    delete t.widget.sourceOne;
    t.widget.sourceOne = nullptr;
    delete t.widget.sourceTwo;
    t.widget.sourceTwo = Solid(1200, 1100, kTwo);
    ASSERT_EQ(t.Step(1.0f), 0);
    ExpectFrame(t.widget.image, kMarker, [](int32_t, int32_t) { return kTwo; });
    // Midway the border is still untouched.
    ASSERT_EQ(t.Step(0.5f), 0);
    CImNav nav(t.widget.image, nullptr);
    for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(nav.Row(29)[x], kMarker);
}

// Sized as panes size it, the frame starts clear, so what no procedure writes (the dissolve's border,
// the margin round a lone cross-faded snapshot) shows the backdrop rather than the widget's colour.
TEST(TransitionWidget, SizedFramesStayClearWhereNothingIsComposed)
{
    constexpr uint32_t kOne = 0xFF40C020u;
    CTransitionWidget widget;
    ASSERT_EQ(widget.SetSize(8, 6, 0), 0);
    ASSERT_EQ(widget.SetSize(12, 10, 0), 0); // a resize clears as well
    ASSERT_NE(widget.image, nullptr);
    ExpectFrame(widget.image, 0u, [](int32_t, int32_t) { return 0u; });

    widget.sourceOne = Solid(4, 4, kOne);
    widget.offsetOne = {3, 3};
    widget.procedure = gTransitionCrossFade;
    ASSERT_EQ(widget.SetProgress(0.0f, 0), 0);
    ExpectFrame(widget.image, 0u, [](int32_t x, int32_t y) { return x >= 3 && x < 7 && y >= 3 && y < 7 ? kOne : 0u; });

    delete widget.sourceOne;
    widget.sourceOne = Solid(212, 210, kOne);
    widget.offsetOne = {-100, -100};
    widget.procedure = gTransitionNoiseDissolve;
    ASSERT_EQ(widget.SetProgress(0.0f, 0), 0);
    ExpectFrame(widget.image, 0u, [](int32_t, int32_t) { return kOne; });
}

TEST(TransitionWidget, NoiseFieldIsBuiltOnceForASize)
{
    struct Case {
        int32_t w, h;
    } const cases[] = {{8, 6}, {9, 7}, {2, 2}};
    for (const Case& c : cases) {
        Transition t(c.w, c.h);
        t.widget.procedure = gTransitionNoiseDissolve;
        t.widget.sourceOne = Solid(c.w, c.h, 0xFF808080u);
        ASSERT_EQ(t.Step(0.5f), 0);
        CImage16* field = t.widget.noiseField;
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->width, c.w);
        CImNav16 nav(field, nullptr);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                const uint16_t n = nav.Row(y)[x];
                EXPECT_LE(n, 60927);
                // Unreached: the last column of odd rows, the last column or row when that count is even.
                const bool unreached = ((y & 1) && x == c.w - 1) || (c.w % 2 == 0 && x == c.w - 1) ||
                                       (c.h % 2 == 0 && y == c.h - 1);
                if (unreached) {
                    EXPECT_EQ(n, 0) << c.w << "x" << c.h << " at " << x << "," << y;
                }
            }
        // The same size reuses the field without drawing new random offsets; a new size rebuilds it.
        const uint32_t s1 = gNoiseSeed.s1, s2 = gNoiseSeed.s2;
        ASSERT_EQ(t.Step(0.6f), 0);
        EXPECT_EQ(gNoiseSeed.s1, s1);
        EXPECT_EQ(gNoiseSeed.s2, s2);
        t.widget.frameRect = {0, 0, c.w + 3, c.h};
        ASSERT_EQ(t.Step(0.6f), 0);
        EXPECT_EQ(t.widget.noiseField->width, c.w + 3);
        EXPECT_NE(gNoiseSeed.s2, s2);
    }
}

class TransitionCapture : public testing::Test {
protected:
    void SetUp() override
    {
        box = AddWidget(&root, {5, 5, 150, 120});
        target = AddWidget<PaintedWidget>(box, {25, 15, 45, 30});
        SetPaint(target, 0xFF30C060u);
        transition = AddWidget<CTransitionWidget>(&root, {10, 10, 110, 90});
    }

    RecordingRoot root{200, 150};
    CWidget* box = nullptr;
    CWidget* target = nullptr;
    CTransitionWidget* transition = nullptr;
};

TEST_F(TransitionCapture, SnapshotPlacesTheWidgetAndRestoresItsState)
{
    for (int32_t shown : {1, 0}) {
        target->shown = shown;
        transition->progress = 0.5f;
        ASSERT_EQ(transition->CaptureWidget(target, shown ? 0 : 1), 0);
        CImage* snap = shown ? transition->sourceOne : transition->sourceTwo;
        ASSERT_NE(snap, nullptr);
        EXPECT_EQ(snap->width, 20);
        EXPECT_EQ(snap->height, 15);
        EXPECT_EQ(snap->origin, (gCPoint{0, 0}));
        EXPECT_EQ(PixelAt(snap, 0, 0), 0xFF30C060u);
        EXPECT_EQ(PixelAt(snap, 19, 14), 0xFF30C060u);
        // The widget's corner at root (30, 20), the transition's at (10, 10).
        EXPECT_EQ(shown ? transition->GetFirstOffset() : transition->GetSecondOffset(), (gCPoint{20, 10}));
        EXPECT_EQ(target->shown, shown);
        EXPECT_EQ(target->parent, box);
        EXPECT_EQ(box->IndexOfChild(target), 0);
        EXPECT_EQ(transition->progress, -1.0f);
    }
    // A null widget empties the slot.
    ASSERT_EQ(transition->CaptureWidget(nullptr, 1), 0);
    EXPECT_EQ(transition->sourceTwo, nullptr);
    EXPECT_NE(transition->sourceOne, nullptr);
}

TEST_F(TransitionCapture, RefusedSnapshotLeavesTheWidgetAttached)
{
    target->extentRect = {0, 0, 70000, 70000}; // far above the largest image
    EXPECT_EQ(transition->CaptureWidget(target, 0), kResultNoMemory);
    EXPECT_EQ(transition->sourceOne, nullptr);
    EXPECT_EQ(target->parent, box);
}

TEST_F(TransitionCapture, TimeTrackHidesTheCapturedWidget)
{
    platform::FakeClock clock{5000};
    platform::ScopedService<platform::Clock> installed{clock};
    ASSERT_EQ(transition->CaptureWidget(target, 0), 0);
    transition->procedure = gTransitionCrossFade;
    CTimeTrack track(0.0f, 1.0f, 1000.0f, 0.0f, kTrackOnce, 1);
    ASSERT_EQ(transition->SetProgress(track.GetValue(), 1), 0);
    EXPECT_EQ(PixelAt(transition->image, 25, 15), 0xFF30C060u);
    EXPECT_EQ(PixelAt(transition->image, 5, 5), 0u);
    uint32_t last = 255;
    int32_t frames = 0;
    while (track.running && frames < 100) {
        clock.Advance(100);
        ASSERT_EQ(transition->SetProgress(track.GetValue(), 1), 0);
        const uint32_t alpha = PixelAt(transition->image, 30, 20) >> 24;
        EXPECT_LE(alpha, last);
        last = alpha;
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(transition->progress, 1.0f);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(transition->drawnRect, (gCRect{20, 10, 40, 25}));
    EXPECT_FALSE(root.dirty.empty());
}

} // namespace
