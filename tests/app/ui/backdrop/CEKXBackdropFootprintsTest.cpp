/*
 * Tests of the backdrop's footprint animation, driven by writing its footprint fields directly,
 * moving a fake clock and calling StepFootprintAnimation, then checking the fields, the
 * back-buffer pixels and the window's log of presents. Stage builds everything one case needs: the
 * clock, a document that answers the current colour, and a window whose root widget is the
 * backdrop. Its destructor undoes the global target, the root and the image cache, so each case
 * starts clean. The usual order is construct a Stage, optionally AddImages, then Walk and Step.
 * Random draws are predicted by replaying a copy of the backdrop's generator.
 */
#include "app/ui/backdrop/CEKXBackdrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/core/gCResIndex.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/PaneKit.h"

namespace {

// The print's resource id; the walk's picture is one of kPictureId to kPictureId + 4, which is the
// range the offset test and the loading loop below both cover.
constexpr int32_t kPrintId = 54301;
constexpr int32_t kPictureId = 54302;

// The document target: only the current colour is asked for.
class ColourDocument : public gCCmdTarget {
public:
    // Only kMsgGetColour is answered, by writing colour through the pointer carried in value;
    // every other message returns 0 and writes nothing.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message == kMsgGetColour) *gMessagePointer<uint32_t>(value) = colour;
        return 0;
    }
    // The colour the third print case expects where a print lands on the picture's transparent
    // part.
    uint32_t colour = 0xFF0000FFu;
};

// Allocates an image that the caller then owns; here it is always handed to
// gAddCachedImageResource. Rows are indexed with a stride of exactly w pixels.
CImage* Filled(int32_t w, int32_t h, uint32_t (*pixel)(int32_t x, int32_t y))
{
    auto* image = new CImage(w, h);
    void* bits = nullptr;
    EXPECT_EQ(image->LockAll(&bits), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) static_cast<uint32_t*>(bits)[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
    (void)image->UnlockAll();
    return image;
}

struct Stage {
    Stage(int32_t w, int32_t h)
    {
        // The window takes the backdrop as its root, which is why the backdrop field is a bare
        // new.
        window.SetRootWidget(backdrop, false);
        EXPECT_EQ(backdrop->SetSize(w, h, 0), 0);
        // Cleared so that pixels no print touches read 0, which the "other side" checks rely on.
        backdrop->backBuffer->Clear();
        gSetBackboneTarget(&document);
        // The arming test starts counting at second 100, the same value set here.
        clock.SetCalendarSeconds(100);
    }
    ~Stage()
    {
        // Undone in reverse order, so no global still points at this document or this backdrop
        // once they are gone.
        gSetBackboneTarget(nullptr);
        window.SetRootWidget(nullptr, false);
        // Each case builds a new Stage, so clearing the cache stops images added in one case from
        // reaching the next.
        gClearImageResourceCache();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // A 9 x 9 opaque print, and a picture the size of the window: opaque red up to column 100,
    // transparent beyond.
    void AddImages()
    {
        ASSERT_EQ(gAddCachedImageResource(kPrintId, Filled(9, 9, [](int32_t, int32_t) { return 0xFFFFFFFFu; })), 0);
        // Sized from the backdrop, so this only works after the constructor's SetSize. With width
        // 200, columns 0 to 100 are red and 101 to 199 are transparent.
        ASSERT_EQ(gAddCachedImageResource(kPictureId, Filled(backdrop->GetWidth(), backdrop->GetHeight(),
                                                             [](int32_t x, int32_t) { return x <= 100 ? 0xFFFF0000u : 0u; })),
                  0);
    }
    // The walk stands at progress between start and target.
    void Walk(gCFPoint start, gCFPoint target, float progress)
    {
        // Puts the walk in place without arming. The step timer is reset so that Step's pause
        // counts from this moment.
        backdrop->footprintState = eFootprintState::kWalking;
        backdrop->footprintStart = start;
        backdrop->footprintTarget = target;
        backdrop->footprintProgress = progress;
        backdrop->footprintPictureId = kPictureId;
        backdrop->footprintStepTimer.Reset();
    }
    // The next heartbeat after the step's pause.
    void Step()
    {
        // 301 ms is needed because a step happens only after more than 300 ms; the edge test shows
        // that exactly 300 ms leaves the walk unchanged.
        clock.Advance(301);
        EXPECT_EQ(backdrop->StepFootprintAnimation(), 0);
    }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(backdrop->backBuffer->pixels)[size_t(y) * size_t(backdrop->GetWidth()) + size_t(x)];
    }
    int32_t Presents() const
    {
        int32_t n = 0;
        // Each printed step adds one "present " entry to the window's log.
        for (const std::string& line : window.log) n += line.starts_with("present ") ? 1 : 0;
        return n;
    }

    tztest::ShellServices services;
    platform::FakeClock clock{1000};
    // Declared after clock so the clock exists while it is installed; members are destroyed in
    // reverse order, so the scope is removed first.
    platform::ScopedService<platform::Clock> clockScope{clock};
    ColourDocument document;
    tztest::PresentingWindow window;
    CEKXBackdrop* backdrop = new CEKXBackdrop; // the window's
};

TEST(CEKXBackdropFootprints, ArmingWaitsMoreThanASecondThenWalksFromTheLeftEdge)
{
    Stage s(200, 100);
    s.backdrop->footprintRandom.s1 = 1234;
    s.backdrop->footprintRandom.s2 = 5678;
    // A copy of the seeded generator replays the same draws to predict the walk's start row and
    // picture.
    gCRandom expected = s.backdrop->footprintRandom;
    s.backdrop->footprintState = eFootprintState::kArmed;
    s.backdrop->footprintArmTimer.Reset();

    // With the arm timer reset at second 100, neither second 100 nor second 101 starts the walk;
    // second 102, more than a second later, does.
    for (int64_t seconds : {100, 101}) {
        s.clock.SetCalendarSeconds(seconds);
        EXPECT_EQ(s.backdrop->StepFootprintAnimation(), 0);
        EXPECT_EQ(s.backdrop->footprintState, eFootprintState::kArmed) << seconds;
    }
    s.clock.SetCalendarSeconds(102);
    EXPECT_EQ(s.backdrop->StepFootprintAnimation(), 0);
    EXPECT_EQ(s.backdrop->footprintState, eFootprintState::kWalking);
    // With height 100, a first draw of 0.3 would put the start and the target row at y = 30.
    const float y = expected.NextFloat() * 100.0f;
    EXPECT_EQ(s.backdrop->footprintStart.x, 0.0f);
    EXPECT_EQ(s.backdrop->footprintStart.y, y);
    EXPECT_EQ(s.backdrop->footprintTarget.y, y);
    // Takes the second draw v and computes (v * 5) >> 16. For example, v = 40000 gives 200000 >>
    // 16 = 3, so the picture is kPictureId + 3.
    EXPECT_EQ(s.backdrop->footprintPictureId, kPictureId + int32_t((expected.Next() * 5) >> 16));
    // A progress of at least 1 means the leg is done, so the next step picks a fresh target, as
    // the edge test does from 2.0.
    EXPECT_GE(s.backdrop->footprintProgress, 1.0f);

    EXPECT_EQ(s.backdrop->StopFootprintAnimation(), 0);
    EXPECT_EQ(s.backdrop->footprintState, eFootprintState::kOff);
}

// Seeds whose first number picks that edge and whose second lies strictly inside (0, 1).
gCRandom SeedForEdge(uint32_t edge)
{
    // Searches seeds upward from 1, with s2 = 7 times the seed, until the first draw's low two
    // bits equal edge and the second draw is strictly between 0 and 65535.
    for (uint32_t seed = 1;; ++seed) {
        gCRandom g;
        g.s1 = seed;
        g.s2 = seed * 7;
        // The draws are made on a copy, so the generator returned has not been advanced.
        gCRandom probe = g;
        const uint32_t e = probe.Next() & 3u;
        const uint32_t r = probe.Next();
        if (e == edge && r > 0 && r < 65535) return g;
    }
}

TEST(CEKXBackdropFootprints, ANewWalkHeadsForTheChosenEdgeOrAcrossFromItsOwn)
{
    struct Case {
        gCFPoint start;
        uint32_t edge;
        // The target from r: x = ax + bx r, y = ay + by r.
        float ax, bx, ay, by;
    };
    // Edges 0 to 3 are left, right, top and bottom. For example, edge 2 with r = 0.5 gives the
    // target (100, 0). A walk that starts on the chosen edge heads for the opposite one instead.
    const Case cases[] = {
        {{0, 50}, 0, 200, 0, 0, 100},   // left from the left: across to the right
        {{0, 50}, 1, 200, 0, 0, 100},   {{0, 50}, 2, 0, 200, 0, 0},     {{0, 50}, 3, 0, 200, 100, 0},
        {{200, 30}, 1, 0, 0, 0, 100},   // right from the right: to the left
        {{80, 0}, 2, 0, 200, 100, 0},   // top from the top: to the bottom
        {{80, 100}, 3, 0, 200, 0, 0},   // bottom from the bottom: to the top
    };
    for (const Case& c : cases) {
        Stage s(200, 100);
        s.backdrop->footprintRandom = SeedForEdge(c.edge);
        gCRandom expected = s.backdrop->footprintRandom;
        // A walk whose start equals its target, with progress already past 1, so the next step
        // must choose a new target.
        s.Walk(c.start, c.start, 2.0f);
        s.clock.Advance(300);
        EXPECT_EQ(s.backdrop->StepFootprintAnimation(), 0);
        EXPECT_EQ(s.backdrop->footprintProgress, 2.0f) << "not before more than 300 ms";

        s.Step(); // no images: the walk is chosen, then the animation ends
        (void)expected.Next();
        // The first draw picked the edge; the second gives r.
        const float r = expected.NextFloat();
        EXPECT_EQ(s.backdrop->footprintStart.x, c.start.x);
        EXPECT_EQ(s.backdrop->footprintStart.y, c.start.y);
        EXPECT_EQ(s.backdrop->footprintTarget.x, c.ax + c.bx * r) << c.edge << " from " << c.start.x << "," << c.start.y;
        EXPECT_EQ(s.backdrop->footprintTarget.y, c.ay + c.by * r) << c.edge << " from " << c.start.x << "," << c.start.y;
        // No images are cached, so the walk is chosen, nothing is printed or presented, and the
        // state returns to kOff.
        EXPECT_EQ(s.backdrop->footprintState, eFootprintState::kOff);
        EXPECT_EQ(s.Presents(), 0);
    }
}

TEST(CEKXBackdropFootprints, PrintsAlternateSidesInThePicturesColourOverTheCurrentOne)
{
    struct Case {
        float progress;
        int32_t x, y; // a pixel inside the print
        uint32_t colour;
    };
    // Walking right along y = 100, prints fall 20 pixels above (even) or below (odd) the path.
    const Case cases[] = {
        {0.25f, 50, 120, 0xFFFF0000u},   // inside the picture's red: red
        {0.5025f, 100, 80, 0xFF7F0081u}, // half on red, half on nothing: red at half alpha over blue
        {0.7525f, 150, 120, 0xFF0000FFu}, // on nothing: the current colour
    };
    for (const Case& c : cases) {
        Stage s(200, 200);
        s.AddImages();
        // On this 200-pixel path, progress 0.25 puts a print near x = 50 and progress 0.5025 puts
        // one near x = 100.5, where the picture's red ends at column 100.
        s.Walk({0, 100}, {200, 100}, c.progress);
        s.Step();
        EXPECT_EQ(s.backdrop->footprintState, eFootprintState::kWalking);
        EXPECT_EQ(s.Pixel(c.x, c.y), c.colour) << c.progress;
        // Mirroring the row across y = 100 checks that each print falls on one side of the path
        // only.
        EXPECT_EQ(s.Pixel(c.x, 200 - c.y), 0u) << "nothing on the other side";
        // Each step on this path moves progress on by exactly 0.25.
        EXPECT_FLOAT_EQ(s.backdrop->footprintProgress, c.progress + 0.25f);
        ASSERT_EQ(s.Presents(), 1);
        EXPECT_EQ(s.window.log.back(), "end");
    }
}

TEST(CEKXBackdropFootprints, AMissingImageEndsTheAnimationAndAWalkOfNoLengthPrintsNothing)
{
    {
        Stage s(200, 200);
        // Without AddImages the images cannot be found, so the first step turns the animation off
        // without presenting.
        s.Walk({0, 100}, {200, 100}, 0.5f);
        s.Step();
        EXPECT_EQ(s.backdrop->footprintState, eFootprintState::kOff);
        EXPECT_EQ(s.Presents(), 0);
    }
    {
        Stage s(200, 200);
        s.AddImages();
        // A walk of zero length: the step prints nothing, but progress must stay a finite number
        // and the state must stay kWalking.
        s.Walk({50, 50}, {50, 50}, 0.5f);
        s.Step();
        EXPECT_EQ(s.Presents(), 0);
        EXPECT_TRUE(std::isfinite(s.backdrop->footprintProgress));
        EXPECT_EQ(s.backdrop->footprintState, eFootprintState::kWalking);
        // The next step starts a proper walk and prints.
        s.Step();
        EXPECT_EQ(s.Presents(), 1);
        EXPECT_TRUE(std::isfinite(s.backdrop->footprintProgress));
    }
}

TEST(CEKXBackdropFootprints, TheShippedPrintAndPicturesLoad)
{
    const tzres::CompileResult compiled =
        tzres::CompileResourceSource(tztest::ShippedResourceSections({"Footprint walk"}), "footprints.res.txt", ".");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const tztest::TempDir folder("footprints");
    const gCFRef ref(gCString::FromUtf8(folder.Put("footprints.grf", compiled.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    gSetResourceFallback(kResourceFallbackApplication, &file, nullptr);
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    // Loads the print and all five pictures, from kPrintId through kPictureId + 4.
    for (int32_t id = kPrintId; id <= kPictureId + 4; ++id) {
        std::unique_ptr<CImage> image(CImage::CreateByID(id, nullptr, nullptr));
        EXPECT_TRUE(image && image->width > 0 && image->height > 0) << id;
    }
    // Clears the fallback before the file goes out of scope and frees the file-type tables that
    // gBuildImageFileTypes built.
    gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
    gFreeFileTypeTables();
}

} // namespace
