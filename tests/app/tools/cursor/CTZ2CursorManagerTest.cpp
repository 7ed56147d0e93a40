/*
 * Tests CTZ2CursorManager against doubles for the backdrop, canvas, view and tools. It covers the
 * cursor chosen for each tool, button and modifier state; the plain and alternate pointer
 * preferences, both as messages and as saved chunks; and the outline drawn around the pen. The
 * outline's size comes from the tool size, its pressure setting and the zoom, its shape depends on
 * the tool, and each update must invalidate the view rectangles it changes. The fixture registers
 * its canvas with kMsgCanvasCreated in SetUp, queries and updates go through that canvas's view,
 * and Drawn repaints a 200 × 200 black image so any non-black pixel is outline.
 */
#include "app/tools/cursor/CTZ2CursorManager.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "app/tools/cursor/gPressureShaping.h"
#include "framework/core/gChunks.h"
#include "framework/core/gMessages.h"
#include "tests/support/CursorDoubles.h"

namespace {

using cursor::ToolDouble;

// An empty dirty rectangle; drawing with it gives the "nothing drawn" image to compare against.
const gCRect kNothing{0, 0, 0, 0};

class CursorManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current tool and the eraser are set on the canvas before it is announced, so the
        // manager sees them from the start.
        canvas.current = &tool;
        canvas.eraser = &eraser;
        // The manager answers only for this canvas's view, as the test with another view shows.
        ASSERT_EQ(manager.OnMessage(kMsgCanvasCreated, nullptr, gMessageValue(&canvas), kMessageCommand), 0);
    }

    // Sends a query that starts at the given cursor and returns whatever the manager leaves in it.
    int32_t Query(int32_t start = kCursorNone)
    {
        CCursorQuery query{&canvas.view, start};
        EXPECT_EQ(manager.OnMessage(kMsgQueryCursor, nullptr, gMessageValue(&query), kMessageQuery), 0);
        return query.cursor;
    }

    // Passes the flush argument on unchanged; with 1, the view's flush count goes up, as seen in
    // OutlineFollowsThePen.
    void Update(float x, float y, int32_t flush = 0)
    {
        gCPenSample pen{x, y, 0.5f, 1.0f, 0.0f, 0};
        manager.UpdateCursor(&canvas.view, &pen, flush);
    }

    // The view image after a repaint of everything with the outline on top.
    std::vector<CPixel> Drawn(const gCRect* dirty = nullptr)
    {
        // A fresh opaque black image, so any pixel that differs was painted by the outline.
        CImage image(200, 200);
        CImNav(&image, nullptr).Fill(0xFF000000u);
        manager.DrawToolOutline(&image, dirty);
        return outline::PixelsOf(image);
    }
    static bool Painted(const std::vector<CPixel>& pixels, float x, float y)
    {
        // Rounds to the nearest pixel of a row-major image 200 wide.
        return pixels[size_t(std::lrint(y)) * 200 + size_t(std::lrint(x))] != 0xFF000000u;
    }

    // Every pixel of the outline before and after an update lies in a rectangle the update invalidated.
    void ExpectInvalidated(const std::vector<CPixel>& before, const std::vector<CPixel>& after)
    {
        // Counts outline pixels, old or new, that no invalidated rectangle covers.
        int32_t outside = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (Painted(before, float(x), float(y)) || Painted(after, float(x), float(y)))
                    outside += !canvas.view.rects.Covers(x, y);
        EXPECT_EQ(outside, 0);
    }

    CTZ2CursorManager manager;
    // The backdrop double is bound to the manager and logs the calls made on it, which the tests
    // compare as strings.
    cursor::BackdropDouble backdrop{manager};
    cursor::CanvasDouble canvas;
    // Crayon is the default current tool, and a separate eraser tool stands in for the pen's
    // eraser end.
    ToolDouble tool{kToolCrayon};
    ToolDouble eraser{kToolEraser};
};

// The cursor choice for every kind of tool, button and modifier state and both pointer preferences.
TEST_F(CursorManager, CursorChoiceTable)
{
    // Reading the table: an idle crayon shows its outline; plain gives the pointer, or the
    // alternate one if that is also set; the pencil and sampler show a pointer; move and zoom have
    // their own cursors, and move is hidden while the button is down; the airbrush drops to a
    // pointer while down; alt gives a pointer; second with alt gives rotate; second alone hides
    // the cursor.
    struct Case {
        int32_t toolId; // 0: no tool
        bool down, second, alt, plain, alternate;
        int32_t cursor;
    } cases[] = {
        {kToolCrayon, false, false, false, false, false, kCursorOutline},
        {kToolOilPaint, true, false, false, false, false, kCursorOutline},
        {kToolCrayon, false, false, false, true, false, kCursorPointer},
        {kToolCrayon, false, false, false, true, true, kCursorAlternate},
        {kToolCrayon, false, false, false, false, true, kCursorOutline},
        {kToolPencil, false, false, false, false, false, kCursorPointer},
        {kToolPencil, true, false, false, false, true, kCursorAlternate},
        {kToolSampler, false, false, false, false, false, kCursorPointer},
        {kToolMove, false, false, false, false, false, kCursorMove},
        {kToolMove, true, false, false, false, false, kCursorHidden},
        {kToolRotate, true, false, false, true, false, kCursorRotate},
        {kToolZoom, false, false, false, false, false, kCursorZoom},
        {kToolAirbrush, false, false, false, false, false, kCursorOutline},
        {kToolAirbrush, true, false, false, false, false, kCursorPointer},
        {kToolGlitter, true, false, false, false, true, kCursorAlternate},
        {kToolCrayon, false, false, true, false, false, kCursorPointer},
        {kToolZoom, false, false, true, false, true, kCursorAlternate},
        {kToolCrayon, false, true, true, false, false, kCursorRotate},
        {kToolMove, false, true, true, false, false, kCursorRotate},
        {kToolCrayon, false, true, false, false, false, kCursorHidden},
        {kToolZoom, false, true, false, false, false, kCursorHidden},
        {0, false, false, false, false, false, kCursorOutline},
        {0, false, false, false, true, false, kCursorPointer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.toolId << " down " << c.down << " second " << c.second << " alt " << c.alt
                                          << " plain " << c.plain << " alternate " << c.alternate);
        // Each case gets a fresh tool double; toolId 0 leaves the canvas with no current tool.
        ToolDouble current(c.toolId);
        canvas.current = c.toolId ? &current : nullptr;
        backdrop.penDown = c.down;
        backdrop.secondary = c.second;
        backdrop.alt = c.alt;
        // The preferences stay set on the manager between cases, so both are set on every
        // iteration.
        manager.SetPlainPointer(c.plain);
        manager.SetAlternatePointer(c.alternate);
        EXPECT_EQ(Query(), c.cursor);
    }
}

TEST_F(CursorManager, ChoiceDefersToCaptureHiddenModeAndOtherViews)
{
    // The pen's eraser end swaps in the eraser tool.
    ToolDouble pencil(kToolPencil);
    canvas.current = &pencil;
    backdrop.eraserEnd = true;
    // With the eraser end down, the query is answered for the eraser tool, which gives an outline,
    // not the pencil's pointer.
    EXPECT_EQ(Query(), kCursorOutline);
    backdrop.eraserEnd = false;
    EXPECT_EQ(Query(), kCursorPointer);

    // A modal pane holding the capture stack, or the hidden interface: no outline, nothing chosen.
    for (bool capture : {true, false}) {
        // Capture held elsewhere and a hidden interface are each tried: none stays none, outline
        // becomes the pointer, and other cursors pass through unchanged.
        backdrop.captureElsewhere = capture;
        backdrop.hidden = !capture;
        EXPECT_EQ(Query(kCursorNone), kCursorNone);
        EXPECT_EQ(Query(kCursorOutline), kCursorPointer);
        EXPECT_EQ(Query(kCursorMove), kCursorMove);
    }
    backdrop.captureElsewhere = backdrop.hidden = false;

    // Another view, or no canvas: the query is not the manager's.
    cursor::ViewDouble other;
    // A query for a view that is not this canvas's is left as it came.
    CCursorQuery query{&other, kCursorNone};
    EXPECT_EQ(manager.OnMessage(kMsgQueryCursor, nullptr, gMessageValue(&query), kMessageQuery), 0);
    EXPECT_EQ(query.cursor, kCursorNone);
    // A creation message with no value clears the canvas, so the next query is left at none.
    EXPECT_EQ(manager.OnMessage(kMsgCanvasCreated, nullptr, 0, kMessageCommand), 0);
    EXPECT_EQ(Query(), kCursorNone);
    // Even with no query record attached, the message still returns 0.
    EXPECT_EQ(manager.OnMessage(kMsgQueryCursor, nullptr, 0, kMessageQuery), 0); // no record
}

TEST_F(CursorManager, PointerPreferenceMessages)
{
    // For each preference: a command with 1 sets it, a query writes the current value over the
    // preloaded 7, and a command with no value changes nothing.
    for (uint32_t message : {kMsgPlainPointer, kMsgAlternatePointer}) {
        int32_t flag = 1;
        EXPECT_EQ(manager.OnMessage(message, nullptr, gMessageValue(&flag), kMessageCommand), 0);
        flag = 7;
        EXPECT_EQ(manager.OnMessage(message, nullptr, gMessageValue(&flag), kMessageQuery), 0);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(manager.OnMessage(message, nullptr, 0, kMessageCommand), 0); // no int: nothing
    }
    EXPECT_EQ(manager.GetPlainPointer(), 1);
    EXPECT_EQ(manager.GetAlternatePointer(), 1);
}

TEST(CursorManagerPreferences, ChunksRoundTrip)
{
    for (int32_t plain : {0, 1})
        for (int32_t alternate : {0, 1}) {
            CTZ2CursorManager saved;
            saved.SetPlainPointer(plain);
            saved.SetAlternatePointer(alternate);
            gCMemFile file;
            ASSERT_EQ(saved.SavePreferences(&file), 0);
            // Two chunks of 16 bytes each; the test reads each chunk's first four bytes as an id
            // with the low byte first.
            ASSERT_EQ(file.GetSize(), 32);
            const uint8_t* b = file.block->data;
            EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24, 0xFF003095u);
            EXPECT_EQ(b[16] | b[17] << 8 | b[18] << 16 | uint32_t(b[19]) << 24, 0xFF003202u);
            ASSERT_EQ(file.Seek(0), 0);
            CTZ2CursorManager loaded;
            // Starting from 5 shows that each loaded value came from the file rather than from a
            // default.
            loaded.SetPlainPointer(5);
            loaded.SetAlternatePointer(5);
            // gReadChunks hands each chunk in turn to LoadPreference.
            ASSERT_EQ(gReadChunks(file, [&](gCChunk& chunk) { return loaded.LoadPreference(chunk); }), 0);
            EXPECT_EQ(loaded.GetPlainPointer(), plain);
            EXPECT_EQ(loaded.GetAlternatePointer(), alternate);
        }
}

TEST(CursorManagerPreferences, ShortChunkIsAnErrorAndOtherChunksAreLeft)
{
    gCMemFile file;
    // This chunk carries an id the save above does not write; the manager must leave it.
    ASSERT_EQ(gWriteChunkInt(&file, 0xFF003096, 1), 0);
    const uint8_t two[2] = {1, 0};
    // An alternate-pointer chunk two bytes long, too short for the int it should hold.
    ASSERT_EQ(gWriteChunkBytes(&file, kChunkAlternatePointer, two, 2), 0);
    ASSERT_EQ(file.Seek(0), 0);
    CTZ2CursorManager loaded;
    // Reading stops with 17, and neither preference moves from 0.
    EXPECT_EQ(gReadChunks(file, [&](gCChunk& chunk) { return loaded.LoadPreference(chunk); }), 17);
    EXPECT_EQ(loaded.GetPlainPointer(), 0);
    EXPECT_EQ(loaded.GetAlternatePointer(), 0);
}

TEST_F(CursorManager, OutlineFollowsThePen)
{
    canvas.tools.zoom = 2.0f;
    // The tool's default full size here is 60 canvas pixels, so at zoom 2 the radius works out to
    // 60 view pixels.
    tool.SetPressureAmount(0.5f); // factor 1: 60 canvas pixels, radius 60 view pixels at zoom 2
    Update(40.0f, 45.0f, 1);
    EXPECT_EQ(manager.GetLastCursor(), kCursorOutline);
    // The first outline hides both the widget cursor and the system cursor.
    EXPECT_EQ(backdrop.log, (std::vector<std::string>{"hide widget", "hide system"}));
    const CCursorState& state = manager.GetOutline();
    EXPECT_EQ(state.toolId, kToolCrayon);
    // View coordinates are canvas coordinates times the zoom: (40, 45) becomes (80, 90).
    EXPECT_EQ(state.pen.x, 80.0f);
    EXPECT_EQ(state.pen.y, 90.0f);
    EXPECT_FLOAT_EQ(state.radius, 60.0f);
    EXPECT_EQ(state.zoom, 2.0f);
    EXPECT_EQ(canvas.view.flushes, 1);
    const std::vector<CPixel> first = Drawn();
    EXPECT_TRUE(Painted(first, 80.0f + 54.0f, 90.0f)); // ring of 0.9 r
    // Nothing is painted at the full radius, because the ring is drawn inside it.
    EXPECT_FALSE(Painted(first, 80.0f + 60.0f, 90.0f));
    EXPECT_EQ(manager.IsOutlineDrawn(), 1);

    // The same state again invalidates nothing.
    canvas.view.rects.rects.clear();
    // An update with an unchanged state adds no rectangles.
    Update(40.0f, 45.0f);
    EXPECT_TRUE(canvas.view.rects.rects.empty());

    // A move invalidates both the old and the new outline.
    Update(50.0f, 40.0f);
    // The new outline is drawn after the move, so the check below covers both the old and the new
    // ring.
    const std::vector<CPixel> second = Drawn();
    ExpectInvalidated(first, second);
}

TEST_F(CursorManager, PlainPointerAndSmallSizesShowTheStockPointer)
{
    tool.SetPressureAmount(0.5f);
    Update(50.0f, 50.0f);
    ASSERT_EQ(manager.GetLastCursor(), kCursorOutline);
    (void)Drawn();

    // Plain pointer: the outline is erased and the pointer chosen; nothing is drawn any more.
    manager.SetPlainPointer(1);
    canvas.view.rects.rects.clear();
    backdrop.log.clear();
    // Switching to the plain pointer logs a selection and a show, and erases the old ring at 0.9 ×
    // 30 = 27 pixels from the pen.
    Update(50.0f, 50.0f);
    EXPECT_EQ(manager.GetLastCursor(), kCursorPointer);
    EXPECT_EQ(backdrop.log, (std::vector<std::string>{"select 34", "show"}));
    EXPECT_TRUE(canvas.view.rects.Covers(50 + 27, 50));
    // A full repaint equals a repaint of nothing, so no outline is drawn.
    EXPECT_EQ(Drawn(), Drawn(&kNothing));
    EXPECT_EQ(manager.IsOutlineDrawn(), 0);

    // Back to the outline, then a size too small for one (radius below 8): the alternate pointer.
    manager.SetPlainPointer(0);
    manager.SetAlternatePointer(1);
    Update(50.0f, 50.0f);
    ASSERT_EQ(manager.GetLastCursor(), kCursorOutline);
    (void)Drawn();
    // A full size of 15 gives a radius of 7.5, below the limit of 8.
    tool.fullSize = 15.0f;
    canvas.view.rects.rects.clear();
    backdrop.log.clear();
    Update(50.0f, 50.0f);
    EXPECT_EQ(manager.GetLastCursor(), kCursorAlternate);
    EXPECT_EQ(backdrop.log, (std::vector<std::string>{"select 41", "show"}));
    EXPECT_TRUE(canvas.view.rects.Covers(50 + 27, 50)); // the old outline was erased
    // A tool id of -1 marks that no outline is held, and UpdateOutline then returns 2 rather than
    // 0.
    EXPECT_EQ(manager.GetOutline().toolId, -1);
    EXPECT_EQ(manager.UpdateOutline(nullptr, 0), 2);
}

TEST_F(CursorManager, LeavingTheViewRemovesTheOutline)
{
    Update(50.0f, 50.0f);
    ASSERT_EQ(manager.GetLastCursor(), kCursorOutline);
    canvas.view.rects.rects.clear();
    backdrop.widgetCursorShown = true;
    // A null view and null pen mean the pen has left the view.
    manager.UpdateCursor(nullptr, nullptr, 0);
    EXPECT_EQ(manager.GetLastCursor(), kCursorNone);
    EXPECT_FALSE(canvas.view.rects.rects.empty());
    // Leaving shows the system cursor again and hides the widget cursor.
    EXPECT_EQ(backdrop.log.back(), "show system");
    EXPECT_FALSE(backdrop.widgetCursorShown);

    // A query nobody answers clears the backdrop's cursor once.
    canvas.current = nullptr;
    manager.SetPlainPointer(1);
    Update(50.0f, 50.0f);
    backdrop.captureElsewhere = true;
    backdrop.log.clear();
    Update(50.0f, 50.0f);
    Update(50.0f, 50.0f);
    EXPECT_EQ(backdrop.log, (std::vector<std::string>{"clear"}));
}

TEST_F(CursorManager, PressureSettingShapesTheSize)
{
    const struct {
        int32_t toolId;
        float pressure;
        float factor;
    } cases[] = {
        {kToolCrayon, 0.2f, 1.9f * 0.2f + 0.05f}, {kToolCrayon, 0.5f, 1.0f}, {kToolCrayon, 0.9f, 1.0f},
        {kToolCrayon, 1.5f, 1.0f},                {kToolCrayon, 0.0f, 0.05f}, {kToolOilPaint, 0.2f, 1.4f * 0.2f + 0.05f},
        {kToolOilPaint, 0.5f, 0.75f},             {kToolOilPaint, 0.7f, 0.85f},
    };
    for (const auto& c : cases) {
        ToolDouble t(c.toolId);
        // A full size of 400 at zoom 1 gives a radius of 200 times the factor.
        t.fullSize = 400.0f;
        t.SetPressureAmount(c.pressure);
        canvas.current = &t;
        // The plain pointer is reset on each case so the outline is updated.
        manager.SetPlainPointer(0);
        ASSERT_EQ(manager.UpdateOutline(nullptr, 0), 0) << c.toolId << " " << c.pressure;
        EXPECT_NEAR(manager.GetOutline().radius, 200.0f * c.factor, 1e-3f) << c.toolId << " " << c.pressure;
        // The shared shaping value takes the pressure setting, capped at 1, as 1.5 shows.
        EXPECT_EQ(gPressureShaping, std::fmin(c.pressure, 1.0f));
    }
}

TEST_F(CursorManager, OilOutlineKeepsTheSizeOfALongStrokeWhileTheButtonIsUp)
{
    ToolDouble oil(kToolOilPaint);
    oil.longStrokeExtra = 40.0f;
    oil.dabScale = 0.5f;
    canvas.current = &oil;
    Update(60.0f, 60.0f);
    // Button up: 60 × 0.75 = 45, plus the long-stroke extra of 40, halved, gives 42.5; the second
    // radius is that times the dab scale of 0.5.
    EXPECT_FLOAT_EQ(manager.GetOutline().radius, (60.0f * 0.75f + 40.0f) / 2.0f);
    EXPECT_FLOAT_EQ(manager.GetOutline().radius2, manager.GetOutline().radius * 0.5f);
    // The manager puts the tool's stroke length back after borrowing it.
    EXPECT_EQ(oil.GetStrokeLength(), 0.0f); // restored

    backdrop.penDown = true;
    oil.SetStrokeLength(50.0f);
    Update(60.0f, 60.0f);
    // Button down with a stroke under way: no extra is added, so 45 / 2 = 22.5, and the stroke
    // length is left at 50.
    EXPECT_FLOAT_EQ(manager.GetOutline().radius, 60.0f * 0.75f / 2.0f);
    EXPECT_EQ(oil.GetStrokeLength(), 50.0f);
}

// An upright pen turns the shape across the stroke; the view's rotation turns it back.
TEST_F(CursorManager, UprightPenFollowsTheStrokeDirection)
{
    ToolDouble knife(kToolPaletteKnife);
    canvas.current = &knife;
    const struct {
        gCFPoint direction;
        float rotation;
        bool vertical;
    } cases[] = {{{1.0f, 0.0f}, 0.0f, true}, {{0.0f, 1.0f}, 0.0f, false}, {{1.0f, 0.0f}, 0.25f, false}};
    for (const auto& c : cases) {
        knife.SetPen({50.0f, 50.0f, 0.5f, 1.0f, 0.3f, 0}, c.direction);
        canvas.tools.rotation = c.rotation;
        manager.UpdateCursor(&canvas.view, nullptr, 0);
        const gCFPoint* p = manager.GetShapePoints();
        // p[0] and p[1] are taken as the blade's ends, and their spread shows which way it points.
        const float dx = std::fabs(p[1].x - p[0].x), dy = std::fabs(p[1].y - p[0].y);
        EXPECT_EQ(dy > dx, c.vertical) << c.direction.x << " " << c.rotation;
        EXPECT_NEAR(std::hypot(dx, dy), 1.2f * 30.0f, 0.05f); // button up: the 0.6 blade
    }
    // A tilted pen keeps its own rotation.
    knife.SetPen({50.0f, 50.0f, 0.5f, 0.5f, 0.0f, 0}, {1.0f, 0.0f});
    canvas.tools.rotation = 0.0f;
    manager.UpdateCursor(&canvas.view, nullptr, 0);
    // With the pen tilted, the direction is ignored and the outline angle comes out at π.
    EXPECT_NEAR(manager.GetOutline().angle, 3.1415927f, 1e-5f);
}

TEST_F(CursorManager, PaletteKnifeAndRollerShapesFollowTheButton)
{
    ToolDouble knife(kToolPaletteKnife), roller(kToolRoller);
    // A dab scale of 0.25 makes the roller's rectangle a quarter of r along the stroke.
    roller.dabScale = 0.25f;
    const gCFPoint centre{100.0f, 100.0f};
    const float r = 30.0f;
    // Button up: the knife shows a full-size ring and a blade 1.2 r long; down: only a 2 r blade.
    canvas.current = &knife;
    knife.SetPen({centre.x, centre.y, 0.5f, 1.0f, 0.0f, 0}, {1.0f, 0.0f}); // vertical blade
    manager.UpdateCursor(&canvas.view, nullptr, 0);
    std::vector<CPixel> up = Drawn();
    EXPECT_TRUE(Painted(up, centre.x + r, centre.y));        // ring of radius r
    // Button up: the blade reaches 0.55 r from the centre but not 0.8 r.
    EXPECT_TRUE(Painted(up, centre.x, centre.y + 0.55f * r)); // blade within 0.6 r
    EXPECT_FALSE(Painted(up, centre.x, centre.y + 0.8f * r));
    backdrop.penDown = true;
    canvas.view.rects.rects.clear();
    manager.UpdateCursor(&canvas.view, nullptr, 0);
    const std::vector<CPixel> down = Drawn();
    EXPECT_FALSE(Painted(down, centre.x + r, centre.y));
    // Button down: no ring, and the blade reaches at least 0.95 r.
    EXPECT_TRUE(Painted(down, centre.x, centre.y + 0.95f * r));
    ExpectInvalidated(up, down);

    // The roller with the button down: only its rectangle, 2 r across and 2 r2 along the stroke.
    canvas.current = &roller;
    roller.SetPen({centre.x, centre.y, 0.5f, 1.0f, 0.0f, 0}, {1.0f, 0.0f});
    manager.UpdateCursor(&canvas.view, nullptr, 0);
    const std::vector<CPixel> rect = Drawn();
    // Painted at 0.25 r along x and at r along y, but not at r along x.
    EXPECT_TRUE(Painted(rect, centre.x + 0.25f * r, centre.y));
    EXPECT_TRUE(Painted(rect, centre.x, centre.y + r));
    EXPECT_FALSE(Painted(rect, centre.x + r, centre.y));
    backdrop.penDown = false;
    canvas.view.rects.rects.clear();
    manager.UpdateCursor(&canvas.view, nullptr, 0);
    const std::vector<CPixel> ring = Drawn();
    EXPECT_TRUE(Painted(ring, centre.x + r, centre.y));
    ExpectInvalidated(rect, ring);
}

TEST_F(CursorManager, DrawingNeedsAShapeAndAQuietView)
{
    Update(100.0f, 100.0f);
    // A repaint that misses the shape paints nothing but counts as drawn.
    const gCRect corner{0, 0, 10, 10};
    // Clipped to a corner that misses the outline, the image equals an empty repaint, yet the
    // outline still counts as drawn.
    EXPECT_EQ(Drawn(&corner), Drawn(&kNothing));
    EXPECT_EQ(manager.IsOutlineDrawn(), 1);
    // A wheel zoom under way: nothing drawn.
    canvas.interactiveZoom = 1;
    (void)Drawn();
    EXPECT_EQ(manager.IsOutlineDrawn(), 0);
    canvas.interactiveZoom = 0;
    // A tool without a shape (the pencil never gets here through the cursor choice).
    ToolDouble pencil(kToolPencil);
    canvas.current = &pencil;
    // The pencil has no outline shape: the update returns 0, but nothing is drawn.
    ASSERT_EQ(manager.UpdateOutline(nullptr, 0), 0);
    (void)Drawn();
    EXPECT_EQ(manager.IsOutlineDrawn(), 0);
}

TEST_F(CursorManager, SprayOutlineTiltAndHeadDirection)
{
    ToolDouble air(kToolAirbrush);
    // A spray tilt of 0.8 shows up as 0.5 in the outline's pen tilt.
    air.sprayTilt = 0.8f; // caps the tilt at 0.5
    canvas.current = &air;
    air.SetPen({50.0f, 50.0f, 0.5f, 1.0f, 0.0f, 0}, {1.0f, 0.0f});
    ASSERT_EQ(manager.UpdateOutline(nullptr, 0), 0);
    EXPECT_FLOAT_EQ(manager.GetOutline().pen.tilt, 0.5f);
    const float forward = manager.GetOutline().angle;
    // Reversing the head turns the outline angle by π, compared modulo 2π so the wrap-around
    // doesn't matter.
    air.SetReverseHead(1);
    ASSERT_EQ(manager.UpdateOutline(nullptr, 0), 0);
    EXPECT_NEAR(std::fmod(manager.GetOutline().angle - forward + 2.0f * 3.1415927f, 2.0f * 3.1415927f), 3.1415927f,
                1e-4f);
}

} // namespace
