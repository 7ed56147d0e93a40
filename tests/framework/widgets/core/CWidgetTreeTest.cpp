/*
 * Exercises the widget tree: how a placement becomes a frame rect, how moves and state changes are
 * shown, how the child list is ordered and pruned, user slots, tree searches, coordinate
 * conversions, and how a dying widget is removed from the records that point at it. The probe
 * classes override the virtual invalidation, move and flush hooks to record each call, so a test
 * counts calls instead of drawing. Each test sizes a parent with SetSize and adds heap-allocated
 * children with InsertChild. Probes are cleared after setup because sizing already invalidates.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"

namespace {

constexpr uint32_t kPaintedType = gFourCC("pntd");

// A widget of a class that paints (any type code but "wdgt").
class Painted : public CWidget {
public:
    // Changing only the type code sends the base class down its painted paths. Such a widget
    // invalidates its extent through InvalidateRect, where a plain CWidget calls InvalidateSelf,
    // as the last AreaProbe check shows.
    uint32_t GetTypeCode() const override { return kPaintedType; }
};

// A parent that records what reaches it of its children's invalidation and flushing.
class RecordingParent : public Painted {
public:
    // Children report here in the parent's coordinates. A nonzero flush counts as one flush, so a
    // test sees the same count whether the flush came through here or through Flush.
    void InvalidateRect(const gCRect* local, int32_t flush) override
    {
        invalidated.push_back(*local);
        if (flush) ++flushes;
    }
    void Flush() override { ++flushes; }

    std::vector<gCRect> invalidated;
    int32_t flushes = 0;
};

// A painted widget that records how a move is shown.
class MoveProbe : public Painted {
public:
    // Records the old and new frame pair. The tests reach it only for a shown widget with direct
    // blit on and an unchanged size.
    int32_t MoveRect(const gCRect* oldRect, const gCRect* newRect) override
    {
        moves.push_back({*oldRect, *newRect});
        return 0;
    }
    // Gets rects in the parent's coordinates; the flush argument is ignored.
    void UpdateRect(const gCRect* inParent, int32_t) override { updates.push_back(*inParent); }

    std::vector<std::pair<gCRect, gCRect>> moves;
    std::vector<gCRect> updates;
};

// Records how a widget invalidates its own area and flushes.
template <class Base>
class AreaProbe : public Base {
public:
    // Templated on the base so the same recorders can sit on Painted and on a plain CWidget,
    // letting a test compare their two invalidation paths. The flush argument is dropped, so
    // flushes counts only calls to Flush.
    void InvalidateRect(const gCRect* local, int32_t) override { rects.push_back(*local); }
    void InvalidateSelf(int32_t) override { ++selves; }
    void Flush() override { ++flushes; }

    std::vector<gCRect> rects;
    int32_t selves = 0;
    int32_t flushes = 0;
};

// Counts the deletions of user objects.
class Counted : public gCCmdTarget {
public:
    // The counter is borrowed and must outlive every Counted that points to it.
    explicit Counted(int32_t* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }

private:
    int32_t* deaths_;
};

// A parent of the given size at (0, 0), unparented.
void SizeParent(CWidget& parent, int32_t w, int32_t h) { ASSERT_EQ(parent.SetSize(w, h, 0), 0); }

// Uses EXPECT rather than ASSERT because the function returns a value. It returns the child even
// if insertion failed; the 0 asks for no flush.
CWidget* AddChild(CWidget& parent, CWidget* child, int32_t id = 0)
{
    child->SetID(id);
    EXPECT_EQ(parent.InsertChild(child, 0), 0);
    return child;
}

} // namespace

TEST(WidgetLayout, PlacementTable)
{
    // Frames read left, top, right, bottom in the parent's coordinates, so {7, 9, 37, 29} is a 30
    // by 20 box at (7, 9).
    struct Case {
        const char* what;
        int32_t parentW, parentH;
        CWidgetPlacement placement;
        int32_t keepInParent;
        gCRect expected;
    };
    // With xpsd and xgrd, the right edge sits xpos from the parent's right: 200 - 10 - 30 = 160.
    // Centring and relative sizes round halves to even: (201 - 50) / 2 = 75.5 gives 76, and 0.5 *
    // 103 = 51.5 gives 52. An inset size is the parent's size less the value: 200 - 40 = 160, and
    // for Y 100 - 0.5 = 99.5 rounds to 100 despite the relative flag. Keeping inside moves 190 +
    // 30 = 220 back to 170, and moves -5 to 0.
    const Case cases[] = {
        {"plain pixels", 200, 100, {.xpos = 7, .ypos = 9, .xsiz = 30, .ysiz = 20}, 0, {7, 9, 37, 29}},
        {"right edge 10 from the parent's right", 200, 100,
         {.xpos = 10, .xpsd = 1, .xsiz = 30, .ysiz = 20, .xgrd = 1}, 0, {160, 0, 190, 20}},
        {"bottom edge anchored from the bottom", 200, 100,
         {.ypos = 5, .ypsd = 1, .xsiz = 30, .ysiz = 20, .ygrd = 1}, 0, {0, 75, 30, 95}},
        {"centred, 75.5 to even", 201, 100, {.xsiz = 50, .ysiz = 20, .xcnt = 1}, 0, {76, 0, 126, 20}},
        {"centred, 24.5 to even", 100, 69, {.xsiz = 10, .ysiz = 20, .ycnt = 1}, 0, {0, 24, 10, 44}},
        {"centred overflow on both sides", 200, 100, {.xsiz = 250, .ysiz = 20, .xcnt = 1}, 0, {-25, 0, 225, 20}},
        {"relative 50.5 to even", 101, 100, {.xsiz = 0.5f, .ysiz = 20, .xSizeRelative = 1}, 0, {0, 0, 50, 20}},
        {"relative 51.5 to even", 103, 100, {.xsiz = 0.5f, .ysiz = 20, .xSizeRelative = 1}, 0, {0, 0, 52, 20}},
        {"relative position", 200, 100, {.xpos = 0.25f, .ypos = 0.5f, .xpsr = 1, .ypsr = 1, .xsiz = 10, .ysiz = 10},
         0, {50, 50, 60, 60}},
        {"inset wins over relative", 200, 100,
         {.xsiz = 40, .ysiz = 0.5f, .ySizeRelative = 1, .xSizeInset = 1, .ySizeInset = 1}, 0, {0, 0, 160, 100}},
        {"inset beyond the parent: empty at X", 200, 100, {.xpos = 20, .xsiz = 300, .ysiz = 20, .xSizeInset = 1}, 0,
         {20, 0, 20, 20}},
        {"keep inside: pushed back from the right", 200, 100, {.xpos = 190, .ypos = -5, .xsiz = 30, .ysiz = 20}, 1,
         {170, 0, 200, 20}},
        {"keep inside: wider child from 0 ends on the right edge", 200, 100, {.xsiz = 250, .ysiz = 20}, 1,
         {-50, 0, 200, 20}},
        {"keep inside: wider child left of 0 starts at 0", 200, 100, {.xpos = -10, .xsiz = 250, .ysiz = 20}, 1,
         {0, 0, 250, 20}},
        {"keep inside: centred axes never shift", 200, 100, {.xsiz = 250, .ysiz = 120, .xcnt = 1, .ycnt = 1}, 1,
         {-25, -10, 225, 110}},
        {"values beyond int32 saturate, NaN is 0", 200, 100,
         {.xpos = 1e30f, .ypos = -1e30f, .xsiz = std::numeric_limits<float>::quiet_NaN(), .ysiz = 20}, 0,
         {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN + 20}},
    };
    // Each case uses a fresh parent, and insertion itself lays the child out against the parent's
    // size, so no Layout call is needed.
    for (const Case& c : cases) {
        CWidget parent;
        SizeParent(parent, c.parentW, c.parentH);
        CWidget* child = new CWidget();
        *child->GetPlacement() = c.placement;
        child->SetKeepInParent(c.keepInParent);
        ASSERT_EQ(parent.InsertChild(child, 0), 0);
        EXPECT_EQ(child->frameRect, c.expected) << c.what;
    }
}

// A widget with no parent leaves its frame as SetSize made it whenever one of these
// parent-relative flags is set, and Layout still returns 0.
TEST(WidgetLayout, UnparentedWidgetWithParentRelativeFlagsIsNotLaidOut)
{
    CWidget w;
    ASSERT_EQ(w.SetSize(40, 30, 0), 0);
    ASSERT_EQ(w.frameRect, (gCRect{0, 0, 40, 30}));
    // Member pointers let one loop try each flag alone. The placement is reset each time, so only
    // one flag is ever set.
    for (int32_t CWidgetPlacement::*flag : {&CWidgetPlacement::xcnt, &CWidgetPlacement::ypsd,
                                            &CWidgetPlacement::xSizeRelative, &CWidgetPlacement::ygrd}) {
        CWidgetPlacement& p = *w.GetPlacement();
        p = {.xpos = 5, .xsiz = 99, .ysiz = 99};
        p.*flag = 1;
        ASSERT_EQ(w.Layout(0), 0);
        EXPECT_EQ(w.frameRect, (gCRect{0, 0, 40, 30}));
    }
}

TEST(WidgetLayout, PositionWritersKeepTheReferenceEdgeAndResizingReachesChildren)
{
    CWidget parent;
    SizeParent(parent, 200, 100);
    CWidget* child = AddChild(parent, new CWidget());
    *child->GetPlacement() = {.xpsd = 1, .xsiz = 0.5f, .ysiz = 10, .xSizeRelative = 1, .xcnt = 1};
    ASSERT_EQ(child->Layout(0), 0);
    // Half of 200 is 100 wide, and centring puts it at (200 - 100) / 2 = 50.
    EXPECT_EQ(child->frameRect, (gCRect{50, 0, 150, 10}));

    ASSERT_EQ(child->SetPosition(10, 5, 0), 0); // no longer centred, still measured from the right
    // With xpsd but no xgrd, the left edge is measured from the parent's right: 200 - 10 = 190.
    // The width stays relative at 100.
    EXPECT_EQ(child->frameRect, (gCRect{190, 5, 290, 15}));

    ASSERT_EQ(parent.SetWidth(100, 0), 0); // a size change lays the children out again
    // 100 - 10 = 90, and half of 100 gives a width of 50.
    EXPECT_EQ(child->frameRect, (gCRect{90, 5, 140, 15}));

    ASSERT_EQ(child->SetWidth(20, 0), 0); // absolute now
    ASSERT_EQ(parent.SetWidth(300, 0), 0);
    // 300 - 10 = 290, with the now fixed width of 20.
    EXPECT_EQ(child->frameRect, (gCRect{290, 5, 310, 15}));
}

// Without direct blit, a move repaints the old and new frames through two UpdateRect calls in the
// parent's coordinates. With direct blit, a pure shift goes through one MoveRect. With no effects,
// the extent stays equal to the frame.
TEST(WidgetLayout, AShownPaintedWidgetRepaintsOrShiftsItsPixels)
{
    RecordingParent parent;
    SizeParent(parent, 200, 100);
    MoveProbe* child = new MoveProbe();
    ASSERT_EQ(child->SetSize(10, 10, 0), 0);
    ASSERT_EQ(parent.InsertChild(child, 0), 0);
    child->SetShown(1, 0);

    ASSERT_EQ(child->MoveBy(5, 0, 0), 0);
    EXPECT_TRUE(child->moves.empty());
    ASSERT_EQ(child->updates.size(), 2u);
    EXPECT_EQ(child->updates[0], (gCRect{0, 0, 10, 10}));
    EXPECT_EQ(child->updates[1], (gCRect{5, 0, 15, 10}));
    EXPECT_EQ(child->extentRect, child->frameRect);

    child->updates.clear();
    child->SetDirectBlit(1);
    ASSERT_EQ(child->MoveBy(0, 3, 0), 0);
    ASSERT_EQ(child->moves.size(), 1u);
    EXPECT_EQ(child->moves[0].first, (gCRect{5, 0, 15, 10}));
    EXPECT_EQ(child->moves[0].second, (gCRect{5, 3, 15, 13}));
    EXPECT_TRUE(child->updates.empty()); // no effects: the shift carries everything

    child->moves.clear();
    ASSERT_EQ(child->SetSize(12, 10, 0), 0); // a new size cannot be shifted
    EXPECT_TRUE(child->moves.empty());
    EXPECT_EQ(child->updates.size(), 2u);
}

// Here the extent reaches 2 pixels beyond the frame on each side, and the shift moves it with the
// frame to {23, 18, 37, 32}. Only what the blit cannot carry is repainted: the union of both
// extents, 19 by 14 = 266, less the union of both frames, 15 by 10 = 150, which leaves 116 pixels.
TEST(WidgetLayout, AShiftRepaintsTheEffectsPartsOutsideBothFrames)
{
    CWidget parent;
    SizeParent(parent, 200, 100);
    MoveProbe* child = new MoveProbe();
    ASSERT_EQ(child->SetPosition(20, 20, 0), 0);
    ASSERT_EQ(child->SetSize(10, 10, 0), 0);
    ASSERT_EQ(parent.InsertChild(child, 0), 0);
    child->SetShown(1, 0);
    child->SetDirectBlit(1);
    child->extentRect = {18, 18, 32, 32}; // as a two-pixel glow would leave it

    ASSERT_EQ(child->MoveBy(5, 0, 0), 0);
    EXPECT_EQ(child->extentRect, (gCRect{23, 18, 37, 32}));
    ASSERT_EQ(child->moves.size(), 1u);
    const gCRect oldFrame{20, 20, 30, 30};
    const gCRect newFrame{25, 20, 35, 30};
    int64_t area = 0;
    // Each update rect must avoid both frames, lie in the extents' union and not meet an earlier
    // rect, so summing the areas counts no pixel twice.
    for (size_t i = 0; i < child->updates.size(); ++i) {
        const gCRect& r = child->updates[i];
        EXPECT_FALSE(gRectsMeet(r, oldFrame) || gRectsMeet(r, newFrame));
        EXPECT_TRUE(gRectsMeet(r, gCRect{18, 18, 37, 32}));
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(gRectsMeet(r, child->updates[j]));
        area += int64_t(r.right - r.left) * (r.bottom - r.top);
    }
    EXPECT_EQ(area, 19 * 14 - 15 * 10); // both extents' union less both frames' union
}

// Insertion at index 0 puts each new child in front. SendChildToBack(0, 0) moves the front child,
// third, to the last index, and BringToFront moves a child to index 0. IndexOfChild gives -1 for a
// widget not in the list, and CountWidgets counts the parent too: 1 + 3 = 4.
TEST(WidgetTree, InsertionPutsTheNewestChildInFront)
{
    CWidget parent;
    CWidget* first = AddChild(parent, new CWidget(), 1);
    ASSERT_EQ(parent.GetChildCount(), 1);
    CWidget* second = AddChild(parent, new CWidget(), 2);
    ASSERT_EQ(parent.GetChildCount(), 2);
    EXPECT_EQ(parent.GetChild(0), second);
    EXPECT_EQ(parent.GetChild(1), first);
    EXPECT_EQ(second->parent, &parent);
    EXPECT_EQ(parent.IndexOfChild(first), 1);
    EXPECT_EQ(parent.IndexOfChild(&parent), -1);

    CWidget* third = AddChild(parent, new CWidget(), 3);
    parent.SendChildToBack(0, 0);
    EXPECT_EQ(parent.GetChild(2), third);
    first->BringToFront(0);
    EXPECT_EQ(parent.GetChild(0), first);
    EXPECT_EQ(parent.GetChild(1), second);
    EXPECT_EQ(parent.CountWidgets(), 4);
}

TEST(WidgetTree, InsertionFailsWithoutMemoryAndChangesNothing)
{
    // Captureless lambdas, so they can serve as plain function pointers. With every allocation
    // failing, insertion returns 5 and leaves both the list and the child's parent unchanged.
    static auto fail = [](size_t) -> void* { return nullptr; };
    static auto failRealloc = [](void*, size_t) -> void* { return nullptr; };
    CWidget parent;
    CWidget child;
    {
        // The block limits the failing hooks to the one InsertChild call.
        gCScopedAllocHooks failing(fail, failRealloc, gDefaultFree);
        EXPECT_EQ(parent.InsertChild(&child, 0), 5);
    }
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(child.parent, nullptr);
}

TEST(WidgetTree, DeletionInvalidatesShownChildrenAndFlushesAsAsked)
{
    RecordingParent parent;
    SizeParent(parent, 200, 100);
    CWidget* shown = AddChild(parent, new CWidget(), 7);
    ASSERT_EQ(shown->SetPosition(3, 4, 0), 0);
    ASSERT_EQ(shown->SetSize(10, 10, 0), 0);
    shown->SetShown(1, 0);
    AddChild(parent, new CWidget(), 8); // hidden
    parent.invalidated.clear();
    parent.flushes = 0;

    EXPECT_EQ(parent.DeleteChildById(99, 1), 0); // no such child: only the flush
    EXPECT_TRUE(parent.invalidated.empty());
    EXPECT_EQ(parent.flushes, 1);

    // The shown child invalidates its frame in the parent's coordinates, 3..13 by 4..14, and then
    // the flush that was asked for follows.
    EXPECT_EQ(parent.DeleteChildById(7, 1), 0);
    ASSERT_EQ(parent.invalidated.size(), 1u);
    EXPECT_EQ(parent.invalidated[0], (gCRect{3, 4, 13, 14}));
    EXPECT_EQ(parent.flushes, 2);
    EXPECT_EQ(parent.GetChildCount(), 1);

    parent.BringChildToFront(-1, 1); // as after IndexOfChild of a stranger: nothing at all
    // With one child left, index 1 is out of range, so this also does nothing and does not flush.
    parent.SendChildToBack(1, 1);
    EXPECT_EQ(parent.flushes, 2);

    EXPECT_EQ(parent.DeleteChildById(8, 0), 0); // hidden, no flush asked: nothing
    EXPECT_EQ(parent.flushes, 2);
    EXPECT_EQ(parent.invalidated.size(), 1u);
    EXPECT_EQ(parent.GetChildCount(), 0);
}

// A shown painted child inserted with a flush invalidates its extent in the parent and flushes
// once. A hidden plain child inserted without a flush adds nothing. Bringing the painted child
// from index 1 to the front adds exactly one rect and one flush.
TEST(WidgetTree, RestackingInvalidatesByTheParentsClassAndInsertionByTheChilds)
{
    RecordingParent parent;
    SizeParent(parent, 200, 100);
    parent.invalidated.clear(); // sizing repaints the parent itself; only what follows counts here
    parent.flushes = 0;
    Painted* painted = new Painted();
    ASSERT_EQ(painted->SetSize(10, 10, 0), 0);
    painted->SetShown(1, 0);
    ASSERT_EQ(parent.InsertChild(painted, 1), 0); // a shown painted child: its extent, then the flush
    ASSERT_EQ(parent.invalidated.size(), 1u);
    EXPECT_EQ(parent.invalidated[0], (gCRect{0, 0, 10, 10}));
    EXPECT_EQ(parent.flushes, 1);

    AddChild(parent, new CWidget());
    parent.BringChildToFront(1, 1);
    EXPECT_EQ(parent.GetChild(0), painted);
    EXPECT_EQ(parent.invalidated.size(), 2u);
    EXPECT_EQ(parent.flushes, 2);
}

// DetachChild takes the child out of the list but leaves its parent pointer. It returns 0 even
// when the widget is no longer there, and the test deletes the detached child itself.
TEST(WidgetTree, DetachKeepsTheChildAliveAndDeleteAllEmptiesTheList)
{
    CWidget parent;
    CWidget* a = AddChild(parent, new CWidget(), 1);
    AddChild(parent, new CWidget(), 2);
    AddChild(parent, new CWidget(), 3);
    EXPECT_EQ(parent.DetachChild(a, 0), 0);
    EXPECT_EQ(parent.GetChildCount(), 2);
    EXPECT_EQ(a->parent, &parent); // left as it was
    EXPECT_EQ(parent.DetachChild(a, 0), 0); // no longer a child: nothing
    EXPECT_EQ(parent.GetChildCount(), 2);
    delete a;

    EXPECT_EQ(parent.DeleteAllChildren(0), 0);
    EXPECT_EQ(parent.GetChildCount(), 0);
}

// Names match case-sensitively, and an empty name matches nothing, not even the unnamed child. A
// call that finds no match still returns 0.
TEST(WidgetTree, DeleteChildByNameMatchesExactlyAndNeverAnEmptyName)
{
    CWidget parent;
    CWidget* unnamed = AddChild(parent, new CWidget());
    CWidget* named = AddChild(parent, new CWidget());
    ASSERT_EQ(named->SetName(gCString(u"Panel")), 0);
    EXPECT_EQ(parent.DeleteChildByName(gCString(u"panel"), 0), 0);
    EXPECT_EQ(parent.DeleteChildByName(gCString(), 0), 0);
    ASSERT_EQ(parent.GetChildCount(), 2);
    EXPECT_EQ(parent.DeleteChildByName(gCString(u"Panel"), 0), 0);
    ASSERT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetChild(0), unnamed);
}

// SetUserValue and SetUserObject return 1 when the slot is accepted and 0 for a rejected index
// such as 8. A rejected slot then reads as 0 or null. A replaced object is not deleted;
// DeleteUserObjects and the destructor delete what the slots still hold.
TEST(WidgetTree, UserValuesAndObjects)
{
    int32_t deaths = 0;
    {
        CWidget w;
        EXPECT_EQ(w.SetUserValue(7, int64_t(1) << 40), 1);
        EXPECT_EQ(w.GetUserValue(7), int64_t(1) << 40);
        EXPECT_EQ(w.SetUserValue(8, 5), 0);
        EXPECT_EQ(w.GetUserValue(8), 0);
        // The rejected write must not land in any slot.
        for (int64_t v : w.userValues) EXPECT_TRUE(v == 0 || v == int64_t(1) << 40);

        Counted* kept = new Counted(&deaths);
        EXPECT_EQ(w.SetUserObject(8, kept), 0);
        EXPECT_EQ(w.GetUserObject(8), nullptr);
        EXPECT_EQ(w.SetUserObject(0, kept), 1);
        EXPECT_EQ(w.SetUserObject(0, new Counted(&deaths)), 1); // replaced, not deleted
        EXPECT_EQ(deaths, 0);
        // kept no longer sits in a slot, so the test deletes it itself.
        delete kept;
        EXPECT_EQ(deaths, 1);
        w.DeleteUserObjects();
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(w.GetUserObject(0), nullptr);
        EXPECT_EQ(w.SetUserObject(3, new Counted(&deaths)), 1);
    }
    EXPECT_EQ(deaths, 3); // the destructor deletes what is left
}

// FindById and FindByName check the widget itself first, then search depth first with children in
// index order. b was inserted last, so it sits at index 0 and is found before a. Ancestor queries
// start at the parent, so a1's own id 30 does not count, while FindById on a1 finds a1.
TEST(WidgetTree, SearchesAndAncestry)
{
    CWidget root;
    ASSERT_EQ(root.SetName(gCString(u"root")), 0);
    CWidget* a = AddChild(root, new CWidget(), 10);
    CWidget* b = AddChild(root, new CWidget(), 20);
    CWidget* a1 = AddChild(*a, new CWidget(), 30);
    CWidget* b1 = AddChild(*b, new CWidget(), 30);
    ASSERT_EQ(a->SetName(gCString(u"same")), 0);
    ASSERT_EQ(b->SetName(gCString(u"same")), 0);

    // Depth first, children in index order (b is at index 0).
    EXPECT_EQ(root.FindById(30), b1);
    EXPECT_EQ(root.FindByName(gCString(u"same")), b);
    EXPECT_EQ(root.FindById(0), &root); // a widget made in code has id 0
    EXPECT_EQ(root.FindById(99), nullptr);
    EXPECT_EQ(root.FindByName(gCString()), nullptr);
    EXPECT_EQ(root.FindByName(gCString(u"SAME")), nullptr);
    EXPECT_EQ(a1->FindById(30), a1);

    EXPECT_EQ(a1->IsDescendantOf(&root), 1);
    EXPECT_EQ(a1->IsDescendantOf(b), 0);
    EXPECT_EQ(a1->IsDescendantOf(a1), 0); // the widget itself does not count
    EXPECT_EQ(a1->HasAncestorId(30), 0);
    EXPECT_EQ(a1->HasAncestorId(10), 1);
    EXPECT_EQ(a1->HasAncestorNamed(gCString(u"root")), 1);
    EXPECT_EQ(a1->FindAncestorById(10), a);
    EXPECT_EQ(a1->FindAncestorByName(gCString(u"same")), a);
    EXPECT_EQ(a1->FindAncestorByName(gCString(u"none")), nullptr);
    EXPECT_EQ(a1->GetRoot(), &root);
    EXPECT_EQ(root.GetRoot(), &root);
}

// Offsets add up from the leaf through each parent but stop below the root: (1 - 3 + 10, 1 + 4 +
// 20) = (8, 25). The root's own 1000 is never added.
TEST(WidgetTree, CoordinateConversionsIgnoreTheRootsOwnPosition)
{
    CWidget root;
    *root.GetPlacement() = {.xpos = 1000, .ypos = 1000, .xsiz = 400, .ysiz = 300};
    ASSERT_EQ(root.Layout(0), 0);
    CWidget* mid = AddChild(root, new CWidget());
    ASSERT_EQ(mid->SetPosition(10, 20, 0), 0);
    ASSERT_EQ(mid->SetSize(200, 200, 0), 0);
    CWidget* leaf = AddChild(*mid, new CWidget());
    ASSERT_EQ(leaf->SetPosition(-3, 4, 0), 0);

    gCPoint p{1, 1};
    leaf->LocalToRootPoint(p);
    EXPECT_EQ(p, (gCPoint{8, 25}));
    leaf->RootToLocalPoint(p);
    EXPECT_EQ(p, (gCPoint{1, 1}));

    gCRect r{0, 0, 5, 6};
    leaf->LocalToRootRect(r);
    EXPECT_EQ(r, (gCRect{7, 24, 12, 30}));
    leaf->RootToLocalRect(r);
    EXPECT_EQ(r, (gCRect{0, 0, 5, 6}));
    leaf->LocalToParentRect(r);
    EXPECT_EQ(r, (gCRect{-3, 4, 2, 10}));
    leaf->ParentToLocalRect(r);
    EXPECT_EQ(r, (gCRect{0, 0, 5, 6}));

    // Without a root that knows a window, the screen is the root's space.
    gCPoint s{0, 0};
    leaf->LocalToScreenPoint(s);
    EXPECT_EQ(s, (gCPoint{7, 24}));
    leaf->ScreenToLocalPoint(s);
    EXPECT_EQ(s, (gCPoint{0, 0}));
    // On the root itself, the conversion leaves the point unchanged.
    root.LocalToRootPoint(s);
    EXPECT_EQ(s, (gCPoint{0, 0}));
}

// Deleting a widget clears the static gestureTarget and an ancestor's focusChild when they point
// to it. The root's focusChild points to the surviving panel, so it stays.
TEST(WidgetTree, DyingWidgetsLeaveNoRecordBehind)
{
    CWidget root;
    CWidget* panel = AddChild(root, new CWidget());
    CWidget* button = AddChild(*panel, new CWidget());
    root.focusChild = panel;
    panel->focusChild = button;
    button->focusChild = button;
    CWidget::gestureTarget = button;

    EXPECT_EQ(panel->DeleteChildAt(0, 0), 0);
    EXPECT_EQ(CWidget::gestureTarget, nullptr);
    EXPECT_EQ(panel->focusChild, nullptr); // the chain no longer runs into the dead widget
    EXPECT_EQ(root.focusChild, panel);

    CWidget::gestureTarget = panel;
    // Deleting the panel, the current gesture target, clears that target and the root's
    // focusChild.
    root.DeleteChildren();
    EXPECT_EQ(CWidget::gestureTarget, nullptr);
    EXPECT_EQ(root.focusChild, nullptr);
    EXPECT_EQ(root.GetChildCount(), 0);
}

// Invalidation happens only when the shown state changes, or when the opacity changes while shown.
// A requested flush is done every time. Every rect is the extent in local coordinates, not at (5,
// 5).
TEST(WidgetFlags, ShowingAndOpacityInvalidateOnlyOnChangeButAlwaysFlushWhenAsked)
{
    AreaProbe<Painted> painted;
    ASSERT_EQ(painted.SetPosition(5, 5, 0), 0);
    ASSERT_EQ(painted.SetSize(10, 10, 0), 0);
    painted.rects.clear();
    painted.flushes = 0;

    struct Step {
        const char* what;
        // A pointer to a CWidget member, so SetShown and SetOpacity, both taking (value, flush),
        // share one row type.
        void (CWidget::*op)(int32_t, int32_t);
        int32_t value, flush;
        size_t rects;
        int32_t flushes;
    };
    const Step steps[] = {
        {"opacity while hidden: stored only", &CWidget::SetOpacity, 100, 0, 0, 0},
        {"show", &CWidget::SetShown, 1, 0, 1, 0},
        {"show again, flush asked", &CWidget::SetShown, 1, 1, 1, 1},
        {"opacity change while shown", &CWidget::SetOpacity, 50, 0, 2, 1},
        {"same opacity, flush asked", &CWidget::SetOpacity, 50, 1, 2, 2},
        {"hide with flush", &CWidget::SetShown, 0, 1, 3, 3},
    };
    for (const Step& s : steps) {
        (painted.*s.op)(s.value, s.flush);
        EXPECT_EQ(painted.rects.size(), s.rects) << s.what;
        EXPECT_EQ(painted.flushes, s.flushes) << s.what;
    }
    EXPECT_EQ(painted.GetOpacity(), 50);
    EXPECT_EQ(painted.IsShown(), 0);
    for (const gCRect& r : painted.rects) EXPECT_EQ(r, (gCRect{0, 0, 10, 10})); // the extent, locally
    EXPECT_EQ(painted.selves, 0);

    AreaProbe<CWidget> plain; // a container invalidates through InvalidateSelf
    plain.SetShown(1, 0);
    plain.SetOpacity(10, 0);
    // Each change on the plain widget calls InvalidateSelf once and never InvalidateRect.
    EXPECT_EQ(plain.selves, 2);
    EXPECT_TRUE(plain.rects.empty());
}

// A CBackdrop root holds focusedWidget, rolloverWidget and a capture stack. Deleting the field
// drops it from all three.
TEST(WidgetTree, DestroyingTheFocusedWidgetClearsTheRootsRecords)
{
    CBackdrop root;
    CWidget* panel = AddChild(root, new CWidget());
    CWidget* field = AddChild(*panel, new CWidget());
    root.focusedWidget = field;
    root.rolloverWidget = field;
    ASSERT_EQ(root.captureStack.Add(field), 0);

    EXPECT_EQ(panel->DeleteChildAt(0, 0), 0);
    EXPECT_EQ(root.focusedWidget, nullptr);
    EXPECT_EQ(root.rolloverWidget, nullptr);
    EXPECT_EQ(root.captureStack.Count(), 0);

    // The application's UI target is cleared too, also for a widget outside its tree.
    CBackdrop target;
    gSetBackdropTarget(&target);
    CWidget* stray = new CWidget();
    target.focusedWidget = stray;
    delete stray;
    // Reset so the global no longer points at the local target once the target goes out of scope.
    gSetBackdropTarget(nullptr);
    EXPECT_EQ(target.focusedWidget, nullptr);
}
