// The layer stack: group states, queries, structural operations and their protocol.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/paint/CCanvasInfo.h"
#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CProjectInfo.h"
#include "framework/core/gMessages.h"
#include "tests/support/LayerStackDoubles.h"
#include "tests/support/PaintCells.h"

using testsupport::Build;
using testsupport::LayerStackRig;
using testsupport::MakeCell;
using testsupport::PutCell;
using namespace testsupport::kinds;

namespace {


// Copies entry i's stored group state through GetGroupState. It reads what was last computed for
// the entry, so tests that change opacity or visibility call UpdateGroupStates first.
LayerGroupState StateOf(CLayerManager& stack, int32_t i)
{
    LayerGroupState s;
    stack.GetLayer(i)->GetGroupState(&s);
    return s;
}

// Each test gets a fresh stack 16 cells wide and 8 high, and the gamma table is initialised before
// each test body.
class LayerStackTest : public ::testing::Test {
protected:
    void SetUp() override { gInitGammaTable(); }
    LayerStackRig rig{16, 8};
};

// Stack: 0 paint, 1 end marker, 2 member, 3 S2 start, 4 paint. Both markers of this group are
// listed while its member is not. The member and the end marker share depth 1 and point at the
// start at 3. The start itself sits at depth 0 with no enclosing start (-1).
TEST_F(LayerStackTest, GroupStatePassOfTheClosedGroupExample)
{
    Build(rig, {P, E, P, S2, P});
    const LayerGroupState member = StateOf(rig.stack, 2);
    EXPECT_EQ(member.depth, 1);
    EXPECT_EQ(member.groupStart, 3);
    EXPECT_EQ(member.listed, 0);
    const LayerGroupState end = StateOf(rig.stack, 1);
    EXPECT_EQ(end.depth, 1);
    EXPECT_EQ(end.groupStart, 3);
    EXPECT_EQ(end.listed, 1);
    const LayerGroupState start = StateOf(rig.stack, 3);
    EXPECT_EQ(start.depth, 0);
    EXPECT_EQ(start.groupStart, -1);
    EXPECT_EQ(start.listed, 1);
    EXPECT_EQ(StateOf(rig.stack, 0).groupStart, -1);

    LayerCountQuery direct{-1, 0, 1, 0};
    rig.stack.CountLayers(&direct);
    EXPECT_EQ(direct.count, 3); // entries 4, 3 and 0
    // A first field naming the start at 3 counts its single member; naming entry 2, a paint layer,
    // counts nothing.
    LayerCountQuery inGroup{3, 0, 0, 0};
    rig.stack.CountLayers(&inGroup);
    EXPECT_EQ(inGroup.count, 1);
    LayerCountQuery notAGroup{2, 0, 0, 7};
    rig.stack.CountLayers(&notAGroup);
    EXPECT_EQ(notAGroup.count, 0);
}

// Opacities multiply down through the groups: member 2 at 0.5 inside a start at 0.5 gives 0.25.
// Hiding the start clears the effective flag of its member and its end marker. The member's own
// flag stays set, and entry 4 above the group stays visible.
TEST_F(LayerStackTest, EffectiveOpacityAndVisibilityComeFromEnclosingGroups)
{
    Build(rig, {P, E, P, S1, P});
    rig.stack.GetLayer(2)->SetOpacity(0.5f);
    rig.stack.GetLayer(3)->SetOpacity(0.5f);
    rig.stack.UpdateGroupStates();
    EXPECT_FLOAT_EQ(rig.stack.GetLayer(2)->GetEffectiveOpacity(), 0.25f);
    rig.stack.GetLayer(3)->SetVisible(0);
    rig.stack.UpdateGroupStates();
    EXPECT_EQ(rig.stack.GetLayer(2)->GetEffectiveVisible(), 0);
    EXPECT_EQ(rig.stack.GetLayer(2)->IsVisible(), 1);
    EXPECT_EQ(rig.stack.GetLayer(1)->GetEffectiveVisible(), 0);
    EXPECT_EQ(rig.stack.GetLayer(4)->GetEffectiveVisible(), 1);
}

TEST_F(LayerStackTest, FindPaintLayerPrefersBelowAndSelectsIt)
{
    Build(rig, {P, S1, P, E, P}); // odd order on purpose: marker 1 and 3 between paint layers
    rig.backbone.logValues = false;
    // Asked at end marker 3, the search prefers paint layer 2 below over paint layer 4 above, and
    // logs FF001004.
    EXPECT_EQ(rig.stack.FindPaintLayer(3), rig.stack.GetLayer(2));
    EXPECT_TRUE(rig.log.Has("backbone:FF001004"));
    EXPECT_EQ(rig.stack.currentIndex, 2); // came back as a selection command
    rig.log.events.clear();
    // A paint layer is returned as it is, with nothing selected and nothing logged.
    EXPECT_EQ(rig.stack.FindPaintLayer(4), rig.stack.GetLayer(4));
    EXPECT_TRUE(rig.log.events.empty());

    LayerStackRig markersOnly(16, 8);
    Build(markersOnly, {E, S1});
    // With no paint layer at all the result is null, and no selection is sent.
    EXPECT_EQ(markersOnly.stack.FindPaintLayer(1), nullptr);
    EXPECT_TRUE(markersOnly.log.events.empty());
}

// A group start's own members do not count: in {E,P,P,S1} asking at the start gives 0, while
// asking at member 1 finds member 2. Asked at start 3 of {P,E,P,S1}, the paint layer 0 below the
// group counts.
TEST_F(LayerStackTest, HasOtherPaintLayerCases)
{
    Build(rig, {P});
    EXPECT_EQ(rig.stack.HasOtherPaintLayer(0), 0);
    LayerStackRig grouped(16, 8);
    Build(grouped, {E, P, P, S1});
    EXPECT_EQ(grouped.stack.HasOtherPaintLayer(3), 0);
    EXPECT_EQ(grouped.stack.HasOtherPaintLayer(1), 1);
    EXPECT_EQ(grouped.stack.HasOtherPaintLayer(0), 0); // an end marker
    LayerStackRig below(16, 8);
    Build(below, {P, E, P, S1});
    EXPECT_EQ(below.stack.HasOtherPaintLayer(3), 1);
}

TEST_F(LayerStackTest, CurrentIndexIsClampedAndStored)
{
    Build(rig, {P, P, P});
    rig.stack.currentIndex = 2;
    // Two entries remain afterwards, so the out-of-range 7 is clamped to the top index 1, and
    // GetCurrentIndex writes the clamped value back into the field.
    rig.stack.DeleteLayer(2);
    rig.stack.currentIndex = 7;
    EXPECT_EQ(rig.stack.GetCurrentIndex(), 1);
    EXPECT_EQ(rig.stack.currentIndex, 1);
    // Indices outside 0 to count minus 1 give null rather than an entry.
    EXPECT_EQ(rig.stack.GetLayer(-1), nullptr);
    EXPECT_EQ(rig.stack.GetLayer(2), nullptr);
}

// Markers take the canvas width just as paint layers do. An unknown kind 4 is refused with 6 and
// adds nothing, and a plain insert sends no FF001001 message.
TEST_F(LayerStackTest, InsertLayerMakesMarkersOfTheCanvasWidth)
{
    Build(rig, {P});
    ASSERT_EQ(rig.stack.InsertLayer(1, E), 0);
    CLayerBase* end = rig.stack.GetLayer(1);
    EXPECT_EQ(end->GetKind(), E);
    EXPECT_EQ(end->GetWidth(), 16);
    EXPECT_TRUE(end->GetName().View() == u"</Layer group>");
    ASSERT_EQ(rig.stack.InsertLayer(2, S1), 0);
    EXPECT_EQ(rig.stack.GetLayer(2)->GetBlendMode(), kLayerBlendPassThrough);
    EXPECT_EQ(rig.stack.InsertLayer(0, 4), 6);
    EXPECT_EQ(rig.stack.GetCount(), 3);
    EXPECT_TRUE(rig.log.events.empty() || !rig.log.Has("backbone:FF001001"));
}

// The new layer takes the bottom layer's grain image itself, not a copy, along with its colour and
// scale. Its paper opacity is 0, so the paper shows only once, and the grain is then marked
// shared.
TEST_F(LayerStackTest, AddLayerSharesThePaperBelowButHidesIt)
{
    Build(rig, {P});
    CLayer* bottom = CLayerManager::AsPaintLayer(rig.stack.GetLayer(0));
    CImage8* grain = new CImage8(4, 4); // the bottom layer's own grain
    bottom->SetPaperTexture(grain);     // pooled on the way (adoption message)
    bottom->SetPaperColour(0xFF102030u);
    bottom->SetGrainScale(0.75f);
    ASSERT_EQ(rig.stack.AddLayer(1, 1, P, 1), 0);
    CLayer* added = CLayerManager::AsPaintLayer(rig.stack.GetLayer(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetPaperTexture(), grain);
    EXPECT_EQ(added->GetPaperColour(), 0xFF102030u);
    EXPECT_FLOAT_EQ(added->GetGrainScale(), 0.75f);
    EXPECT_EQ(added->GetPaperOpacity(), 0.0f);
    EXPECT_EQ(grain->GetShared(), kResourceShared);
    EXPECT_EQ(rig.stack.currentIndex, 1);
    EXPECT_TRUE(rig.log.Has("undo:added:1:0"));
}

TEST_F(LayerStackTest, AddLayerPoolsAGrainThatNobodyAdopted)
{
    Build(rig, {P});
    rig.backbone.forwardTo = nullptr; // no document target to adopt the grain
    CLayer* bottom = CLayerManager::AsPaintLayer(rig.stack.GetLayer(0));
    CImage8* grain = new CImage8(4, 4);
    bottom->SetPaperTexture(grain);
    // Before AddLayer the grain is marked as owned by the bottom layer alone.
    ASSERT_EQ(grain->GetShared(), kResourceOwned);
    ASSERT_EQ(rig.stack.AddLayer(0, 0, P, 1), 0);
    // Shared by two layers, the grain now belongs to the pool: ASan sees no double delete.
    EXPECT_EQ(grain->GetShared(), kResourceShared);
    EXPECT_TRUE(rig.stack.texturePool.Contains(grain));
}

// A pooled grain a read replaced goes once no entry uses it; one a layer still uses, or one the pool
// does not hold, stays.
TEST_F(LayerStackTest, AReplacedGrainIsDeletedOnlyWhenNoLayerUsesIt)
{
    Build(rig, {P});
    CLayer* bottom = CLayerManager::AsPaintLayer(rig.stack.GetLayer(0));
    CImage8* shared = new CImage8(4, 4);
    bottom->SetPaperTexture(shared);
    ASSERT_EQ(rig.stack.AddLayer(1, 1, P, 1), 0); // shares the grain
    CLayer* added = CLayerManager::AsPaintLayer(rig.stack.GetLayer(1));
    // Giving the added layer a grain of its own leaves the bottom layer as the only user of
    // shared.
    added->SetPaperTexture(new CImage8(2, 2));
    rig.stack.DropTextureIfUnused(shared); // the bottom layer still uses it
    ASSERT_TRUE(rig.stack.texturePool.Contains(shared));
    EXPECT_EQ(bottom->GetPaperTexture(), shared);

    // Now no entry uses shared, so the next call takes it out of the pool and deletes it, and the
    // pool count drops by one.
    bottom->SetPaperTexture(new CImage8(3, 3));
    const int32_t pooled = rig.stack.texturePool.Count();
    rig.stack.DropTextureIfUnused(shared); // no layer uses it now: deleted
    EXPECT_EQ(rig.stack.texturePool.Count(), pooled - 1);
    EXPECT_FALSE(rig.stack.texturePool.Contains(shared));
    // An image the pool does not hold is left alone: the pool count is unchanged, and this stack
    // object is not deleted.
    CImage8 notPooled(1, 1);
    rig.stack.DropTextureIfUnused(&notPooled);
    EXPECT_EQ(rig.stack.texturePool.Count(), pooled - 1);
}

// Group starts are named "Layer group" plus the next free number, 1 and then 2.
TEST_F(LayerStackTest, AddGroupNamesItUniquely)
{
    Build(rig, {P});
    ASSERT_EQ(rig.stack.AddLayer(0, 1, S1, 1), 0);
    EXPECT_TRUE(rig.stack.GetLayer(1)->GetName().View() == u"Layer group 1");
    ASSERT_EQ(rig.stack.AddLayer(0, 1, S2, 2), 0);
    EXPECT_TRUE(rig.stack.GetLayer(2)->GetName().View() == u"Layer group 2");
    EXPECT_TRUE(rig.log.Has("undo:added:2:2"));
}

TEST_F(LayerStackTest, MakeUniqueName)
{
    Build(rig, {P, P});
    rig.stack.GetLayer(0)->SetName(u"w 13");
    rig.stack.GetLayer(1)->SetName(u"Sky 1");
    // The trailing number is parsed with its sign and raised above both itself and the highest
    // taken match, compared ignoring case after trimming whitespace. So "W 12" with "w 13" taken
    // gives 14, "Sky 7" gives 8 though only "Sky 1" is taken, and "Paper -3" gives -2. Large
    // values do not wrap at 32 bits, and an over-long digit run gives 1000000000000000001. A bare
    // number keeps the separating space, and blank input gives an empty name.
    struct Case {
        const char16_t* base;
        const char16_t* expected;
    } cases[] = {
        {u"  W 12 \t", u"W 14"},   // W 13 is taken, ignoring case
        {u" \r\n ", u""},
        {u"Sky", u"Sky 2"},
        {u"Sky 7", u"Sky 8"},
        {u"Paper -3", u"Paper -2"},
        {u"Big 2147483647", u"Big 2147483648"},
        {u"Huge 99999999999999999999999", u"Huge 1000000000000000001"},
        {u"7", u" 8"},
    };
    for (const Case& c : cases) {
        const gCString name = rig.stack.MakeUniqueName(gCString(c.base));
        EXPECT_TRUE(name.View() == std::u16string_view(c.expected)) << name.ToUtf8();
    }
}

// Removing the only paint layer is refused with 6 before any undo record or message is logged. In
// {E,P,S1}, removing the group start would take the only paint layer with it, so it is refused too
// and all three entries stay.
TEST_F(LayerStackTest, RemoveLayerRefusesTheLastPaintLayer)
{
    Build(rig, {P});
    EXPECT_EQ(rig.stack.RemoveLayer(0), 6);
    EXPECT_TRUE(rig.log.events.empty());
    LayerStackRig grouped(16, 8);
    Build(grouped, {E, P, S1});
    EXPECT_EQ(grouped.stack.RemoveLayer(2), 6);
    EXPECT_EQ(grouped.stack.GetCount(), 3);
}

// Removing start 3 also takes end marker 1 and member 2, leaving entries 0 and 4. The log shows
// the order: the backdrop event first, then the undo record, then the FF001001 message.
TEST_F(LayerStackTest, RemoveGroupRecordsItAndRedraws)
{
    Build(rig, {P, E, P, S1, P});
    rig.stack.currentIndex = 4;
    EXPECT_EQ(rig.stack.RemoveLayer(3), 0);
    EXPECT_EQ(rig.log.Joined(), "backdrop:FF00108A undo:groupdeleted:3:1 backbone:FF001001");
    EXPECT_EQ(rig.stack.GetCount(), 2);
    EXPECT_EQ(rig.stack.currentIndex, 0); // the lowest paint layer at or below the current one
}

// The paint undo opens on the cleared index 0, not on the current index 1, and saves that layer's
// 16x8 cells before they are emptied.
TEST_F(LayerStackTest, ClearLayerUndoIsKeyedToTheClearedLayer)
{
    Build(rig, {P, P});
    rig.stack.currentIndex = 1;
    CLayer* bottom = CLayerManager::AsPaintLayer(rig.stack.GetLayer(0));
    ASSERT_TRUE(PutCell(bottom->cells, 3, 3, MakeCell(0xFF00FF00u, 5)));
    EXPECT_EQ(rig.stack.ClearLayer(0), 0);
    EXPECT_EQ(rig.log.Joined(),
              "backdrop:FF00108A paintundo:begin:0 paintundo:save:16x8 paintundo:commit backbone:FF001001");
    EXPECT_EQ(rig.canvas.savedCells, &bottom->cells);
    EXPECT_EQ(testsupport::PresentTiles(bottom->cells), 0);
    // Build replaces the stack with one end marker; index 2 lies outside it and is refused with 6.
    Build(rig, {E});
    EXPECT_EQ(rig.stack.ClearLayer(2), 6);
}

TEST_F(LayerStackTest, MoveGroupDownPastOneEntry)
{
    // 0 paint A; 1 end; 2 member; 3 start: move the start from 3 to 2 -> the group below A.
    Build(rig, {P, E, P, S1});
    // Pointers are captured before the move so the check follows objects, not kinds. The group's
    // three entries move down as one block, and a ends up on top at 3.
    CLayerBase* a = rig.stack.GetLayer(0);
    CLayerBase* end = rig.stack.GetLayer(1);
    CLayerBase* member = rig.stack.GetLayer(2);
    CLayerBase* start = rig.stack.GetLayer(3);
    rig.stack.currentIndex = 1; // stays a paint layer after the move
    int32_t fromTo[2] = {3, 2};
    EXPECT_EQ(rig.stack.MoveLayer(fromTo, 1), 0);
    EXPECT_EQ(rig.stack.GetLayer(0), end);
    EXPECT_EQ(rig.stack.GetLayer(1), member);
    EXPECT_EQ(rig.stack.GetLayer(2), start);
    EXPECT_EQ(rig.stack.GetLayer(3), a);
    EXPECT_EQ(rig.log.Joined(), "backdrop:FF00108A undo:moved:3:2 backbone:FF001001");

    int32_t up[2] = {2, 3}; // and back up
    EXPECT_EQ(rig.stack.MoveLayer(up, 0), 0);
    EXPECT_EQ(rig.stack.GetLayer(0), a);
    EXPECT_EQ(rig.stack.GetLayer(3), start);
    EXPECT_EQ(rig.stack.GetLayer(1), end);
}

// The stack is 0 paint, 1 end, 2 member, 3 start, 4 paint. Refused moves: a destination above the
// top or below 0, the start at 3 moved to 1 (its end marker would fall below 0) or to 5, and
// moving an end marker. None of the refusals logs anything.
TEST_F(LayerStackTest, MoveLayerValidatesTheDestination)
{
    Build(rig, {P, E, P, S1, P});
    struct Case {
        int32_t from, to;
    } refused[] = {{4, 5}, {4, -1}, {3, 1}, {3, 5}, {1, 0}};
    for (const Case& c : refused) {
        int32_t fromTo[2] = {c.from, c.to};
        EXPECT_EQ(rig.stack.MoveLayer(fromTo, 1), 6) << c.from << "->" << c.to;
    }
    EXPECT_TRUE(rig.log.events.empty());
    int32_t ok[2] = {3, 2}; // the group fits: its end marker lands at 0
    EXPECT_EQ(rig.stack.MoveLayer(ok, 1), 0);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetKind(), E);
    EXPECT_EQ(rig.stack.GetLayer(2)->GetKind(), S1);
}

// The pair comes back sorted in place, so {2,1} becomes {1,2}. The merged layer at 1 becomes
// current, and its undo record is logged before the FF001001 message, only for a merge that
// succeeded.
TEST_F(LayerStackTest, MergeRangeOrdersThePairAndRecordsAfterSuccess)
{
    Build(rig, {P, P, P});
    int32_t pair[2] = {2, 1};
    EXPECT_EQ(rig.stack.MergeRange(pair, 1), 0);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], 2);
    EXPECT_EQ(rig.stack.GetCount(), 2);
    EXPECT_EQ(rig.stack.currentIndex, 1);
    const std::string joined = rig.log.Joined();
    EXPECT_LT(rig.log.Find("undo:merged:1:2"), rig.log.Find("backbone:FF001001")) << joined;
    EXPECT_EQ(rig.log.events.front(), "backdrop:FF00108A");

    int32_t apart[2] = {0, 2};
    Build(rig, {P});
    EXPECT_EQ(rig.stack.MergeRange(apart, 1), 6); // a layer between them would show twice
    EXPECT_FALSE(rig.log.Has("undo:merged:0:2"));
}

TEST_F(LayerStackTest, FailedMergeLeavesNoUndoAndNoChange)
{
    Build(rig, {P, P});
    CLayer* lower = CLayerManager::AsPaintLayer(rig.stack.GetLayer(0));
    ASSERT_EQ(lower->SetSize(8, 8), 0); // not as wide as the canvas: the run cannot be merged
    ASSERT_TRUE(PutCell(lower->cells, 1, 1, MakeCell(0xFF0000FFu)));
    int32_t pair[2] = {0, 1};
    EXPECT_EQ(rig.stack.MergeRange(pair, 1), 6); // a width mismatch is a bad parameter
    EXPECT_EQ(rig.stack.GetCount(), 2);
    EXPECT_FALSE(rig.log.Has("undo:merged:0:1"));
    // A refused merge is still followed by the FF001001 message.
    EXPECT_TRUE(rig.log.Has("backbone:FF001001"));
}

// A member only 4 wide makes the group merge fail with 6. Afterwards the start marker's hidden
// flag and 0.25 opacity are as they were set before the call, no record is written and all five
// entries stay.
TEST_F(LayerStackTest, MergeGroupRestoresTheMarkerWhenTheMergeFails)
{
    Build(rig, {P, E, P, S1, P});
    CLayerBase* group = rig.stack.GetLayer(3);
    group->SetVisible(0);
    group->SetOpacity(0.25f);
    CLayer* member = CLayerManager::AsPaintLayer(rig.stack.GetLayer(2));
    ASSERT_EQ(member->SetSize(4, 8), 0);
    EXPECT_EQ(rig.stack.MergeGroup(3, 1), 6);
    EXPECT_EQ(group->IsVisible(), 0);
    EXPECT_EQ(group->GetOpacity(), 0.25f);
    EXPECT_FALSE(rig.log.Has("undo:groupmerge:3:1"));
    EXPECT_EQ(rig.stack.GetCount(), 5);
}

// Stack 0 paint, 1 end, 2 and 3 members, 4 start, 5 paint. Entries 1 to 4 collapse into the lowest
// member, which lands at 1 and takes the group's hidden flag, its opacity of 0.5 and its relief
// setting of 2. The count drops from 6 to 3.
TEST_F(LayerStackTest, MergeGroupPassesTheGroupSettingsToTheMergedLayer)
{
    Build(rig, {P, E, P, P, S1, P});
    CLayerBase* group = rig.stack.GetLayer(4);
    group->SetVisible(0);
    group->SetOpacity(0.5f);
    group->SetReliefCombine(2);
    CLayer* lowest = CLayerManager::AsPaintLayer(rig.stack.GetLayer(2));
    EXPECT_EQ(rig.stack.MergeGroup(4, 1), 0);
    // The record saw the marker as the user set it, not forced visible.
    EXPECT_EQ(rig.undo.recordedVisible, 0);
    EXPECT_EQ(rig.undo.recordedOpacity, 0.5f);
    ASSERT_EQ(rig.stack.GetCount(), 3);
    EXPECT_EQ(rig.stack.GetLayer(1), lowest);
    EXPECT_EQ(lowest->IsVisible(), 0);
    EXPECT_EQ(lowest->GetOpacity(), 0.5f);
    EXPECT_EQ(lowest->GetReliefCombine(), 2);
    EXPECT_EQ(rig.stack.currentIndex, 1);
}

// A group with no members still merges: its two markers become one paint layer at 1 with paper
// opacity 0, and the count drops from 4 to 3.
TEST_F(LayerStackTest, MergingAnEmptyGroupLeavesOneEmptyPaintLayer)
{
    Build(rig, {P, E, S1, P});
    EXPECT_EQ(rig.stack.MergeGroup(2, 1), 0);
    ASSERT_EQ(rig.stack.GetCount(), 3);
    EXPECT_EQ(rig.stack.GetLayer(1)->GetKind(), P);
    EXPECT_EQ(CLayerManager::AsPaintLayer(rig.stack.GetLayer(1))->GetPaperOpacity(), 0.0f);
    EXPECT_EQ(rig.stack.currentIndex, 1);
    EXPECT_TRUE(rig.log.Has("undo:groupmerge:2:1"));
}

// Flattening a single layer does nothing and logs nothing. Flattening {P,E,P,S1} leaves one paint
// layer of the canvas width, with its undo record logged before the FF001001 message.
TEST_F(LayerStackTest, FlattenAll)
{
    Build(rig, {P});
    EXPECT_EQ(rig.stack.FlattenAll(1), 0);
    EXPECT_TRUE(rig.log.events.empty());
    Build(rig, {P, E, P, S1});
    EXPECT_EQ(rig.stack.FlattenAll(1), 0);
    ASSERT_EQ(rig.stack.GetCount(), 1);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetKind(), P);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetWidth(), 16);
    EXPECT_LT(rig.log.Find("undo:flatten:5"), rig.log.Find("backbone:FF001001"));
}

// Setting the working layer to its current size keeps the same object but empties its cells; a new
// width is applied.
TEST_F(LayerStackTest, WorkingLayerKeepsItsObjectAtTheSameSize)
{
    ASSERT_EQ(rig.stack.SetWorkingLayerSize(16, 8), 0);
    CLayer* working = rig.stack.workingLayer;
    ASSERT_TRUE(PutCell(working->cells, 0, 0, MakeCell(0xFF000000u)));
    ASSERT_EQ(rig.stack.SetWorkingLayerSize(16, 8), 0);
    EXPECT_EQ(rig.stack.workingLayer, working);
    EXPECT_EQ(testsupport::PresentTiles(working->cells), 0);
    ASSERT_EQ(rig.stack.SetWorkingLayerSize(20, 8), 0);
    EXPECT_EQ(rig.stack.workingLayer->GetWidth(), 20);
}

// With no paper record, the stack becomes one 32x24 paint layer. Its grain is canvas resource 80,
// requested exactly once, with a fixed default colour, shine 0.3 and full paper opacity. The
// working layer follows the new size.
TEST_F(LayerStackTest, ResetForCanvasUsesTheBuiltInGrainWithoutPaperName)
{
    Build(rig, {P, P, E});
    ASSERT_EQ(rig.stack.ResetForCanvas(32, 24, nullptr), 0);
    ASSERT_EQ(rig.stack.GetCount(), 1);
    CLayer* layer = CLayerManager::AsPaintLayer(rig.stack.GetLayer(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetWidth(), 32);
    EXPECT_EQ(rig.canvas.resourceIds, std::vector<int32_t>{80});
    EXPECT_EQ(layer->GetPaperTexture(), rig.canvas.grain);
    EXPECT_EQ(layer->GetPaperColour(), 0xFFFFFFFAu);
    EXPECT_FLOAT_EQ(layer->GetPaperShine(), 0.3f);
    EXPECT_EQ(layer->GetPaperOpacity(), 1.0f);
    EXPECT_EQ(rig.stack.workingLayer->GetHeight(), 24);
}

TEST_F(LayerStackTest, APreviewLayerNeitherPoolsNorOwnsTheBuiltInGrain)
{
    rig.canvas.preview = 1;
    // The resource is fetched first, so the test holds the very image the reset will use, and its
    // mark is set to owned to see whether the reset changes it.
    CImage8* cached = rig.canvas.GetImage8Resource(kBuiltInGrainResource);
    cached->SetShared(kResourceOwned); // as if no pool held it
    rig.log.events.clear();
    ASSERT_EQ(rig.stack.ResetForCanvas(8, 8, nullptr), 0);
    EXPECT_FALSE(rig.log.Has("backbone:FF001024")); // not handed to a pool
    EXPECT_EQ(cached->GetShared(), kResourceOwned);  // its mark restored
    EXPECT_EQ(CLayerManager::AsPaintLayer(rig.stack.GetLayer(0))->GetPaperTexture(), cached);
    // The cache keeps it: the layer must not delete it when it goes.
    CLayerManager::AsPaintLayer(rig.stack.GetLayer(0))->paperTexture = nullptr;
}

TEST_F(LayerStackTest, PaperNamesFromFilesStayInThePaperFolder)
{
    struct Case {
        const char16_t* name;
        const char* path;
    } cases[] = {
        {u"Rough.png", "Canvases:Rough.png"},
        {u"../../etc/passwd", "Canvases:passwd"},
        {u"a\\..\\..\\b.png", "Canvases:b.png"},
        {u"/abs/x.png", "Canvases:x.png"},
        {u"Sub:./c.png", "Canvases:c.png"},
        {u"..", ""},       // no file name at all: nothing is loaded
        {u"dir/.hidden", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CLayerManager::PaperFilePath(gCString(c.name)).ToUtf8(), c.path);

    // A traversal name in the paper record is requested only as the reduced path; loadedPaths
    // records each path the canvas was asked to load.
    CCanvasInfo paper;
    paper.grainName = gCString(u"..\\secret.png");
    ASSERT_EQ(rig.stack.ResetForCanvas(8, 8, &paper), 0);
    ASSERT_EQ(rig.canvas.loadedPaths.size(), 1u);
    EXPECT_EQ(rig.canvas.loadedPaths[0], "Canvases:secret.png");
    EXPECT_EQ(rig.canvas.resourceIds, std::vector<int32_t>{80}); // the load failed: built-in grain
}

// Every entry, the end marker included, and the working layer take the new 20x10 size; a width of
// -1 is refused with 6.
TEST_F(LayerStackTest, ResizeAllStopsAtTheFirstFailure)
{
    Build(rig, {P, E});
    CellResizeParams params;
    params.width = 20;
    params.height = 10;
    EXPECT_EQ(rig.stack.ResizeAll(&params), 0);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetWidth(), 20);
    EXPECT_EQ(rig.stack.GetLayer(1)->GetWidth(), 20);
    EXPECT_EQ(rig.stack.workingLayer->GetWidth(), 20);
    params.width = -1;
    EXPECT_EQ(rig.stack.ResizeAll(&params), 6);
}

// With no entries nothing is recorded. With two entries, 9 is clamped to the top index 1, while -1
// is passed through unchanged.
TEST_F(LayerStackTest, RecordLayerPropertiesClampsButKeepsAll)
{
    rig.stack.RecordLayerProperties(3);
    EXPECT_TRUE(rig.log.events.empty());
    Build(rig, {P, P});
    rig.stack.RecordLayerProperties(9);
    rig.stack.RecordLayerProperties(-1);
    EXPECT_EQ(rig.log.Joined(), "undo:properties:1 undo:properties:-1");
}

} // namespace

// A painting file with unbalanced group markers: an end marker that closes no group would hide every
// entry below it, a start marker never closed would swallow them; both are dropped.
TEST_F(LayerStackTest, OrphanGroupMarkersFromAFileAreDropped)
{
    // Stack 0 paint, 1 end, 2 member, 3 start, 4 end, 5 paint. The end at 4 closes nothing, so it
    // alone is dropped, and the current index 5 moves down with its entry to 4. Group states are
    // recomputed afterwards: the bottom layer is fully visible and member 2 points at start 3.
    Build(rig, {P, E, P, S1, E, P});
    CLayerBase* kept[] = {rig.stack.GetLayer(0), rig.stack.GetLayer(1), rig.stack.GetLayer(2),
                          rig.stack.GetLayer(3), rig.stack.GetLayer(5)};
    rig.stack.currentIndex = 5;
    EXPECT_EQ(rig.stack.DropOrphanMarkers(), 1);
    ASSERT_EQ(rig.stack.GetCount(), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(rig.stack.GetLayer(i), kept[i]) << i;
    EXPECT_EQ(rig.stack.currentIndex, 4);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetEffectiveVisible(), 1);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetEffectiveOpacity(), 1.0f);
    EXPECT_EQ(rig.stack.GetLayer(2)->GetGroupStart(), 3);
    EXPECT_EQ(rig.stack.DropOrphanMarkers(), 0); // balanced now

    LayerStackRig open{16, 8};
    // Two starts with no end marker are both dropped, the return value counts them, and the
    // remaining paint layers belong to no group.
    Build(open, {P, S1, P, S2});
    EXPECT_EQ(open.stack.DropOrphanMarkers(), 2);
    ASSERT_EQ(open.stack.GetCount(), 2);
    EXPECT_EQ(open.stack.GetLayer(0)->GetGroupStart(), -1);
    EXPECT_EQ(open.stack.GetLayer(1)->GetKind(), kLayerKindPaint);
}

// The canvas's forms: selection through the application, resize by its size record, a new painting
// from its document record.
TEST_F(LayerStackTest, CanvasFormsOfSelectResizeAndReset)
{
    Build(rig, {P, P, P});
    rig.backbone.logValues = false;
    rig.stack.SelectLayer(9); // clamped to 2, and selected through the document target
    EXPECT_EQ(rig.log.events.front(), "backbone:FF001004");
    EXPECT_EQ(rig.stack.currentIndex, 2);
    rig.stack.SelectLayer(-3);
    EXPECT_EQ(rig.stack.currentIndex, 0);

    // A two-int size of width then height resizes every entry and the working layer; a null size
    // is refused with 6.
    const int32_t size[2] = {24, 10};
    ASSERT_EQ(rig.stack.ResizeAll(size), 0);
    EXPECT_EQ(rig.stack.GetLayer(2)->GetWidth(), 24);
    EXPECT_EQ(rig.stack.workingLayer->GetHeight(), 10);
    EXPECT_EQ(rig.stack.ResizeAll(static_cast<const int32_t*>(nullptr)), 6);

    // The project record gives the canvas size of 40, and through its paper record the paper
    // colour; a null project is refused with 6.
    CCanvasInfo paper;
    paper.colour = int32_t(0xFF112233u);
    CProjectInfo project(40, 30, gCString(u"Untitled"), gCString(), 0);
    project.paper = &paper;
    ASSERT_EQ(rig.stack.ResetForCanvas(&project), 0);
    ASSERT_EQ(rig.stack.GetCount(), 1);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetWidth(), 40);
    EXPECT_EQ(CLayerManager::AsPaintLayer(rig.stack.GetLayer(0))->GetPaperColour(), 0xFF112233u);
    EXPECT_EQ(rig.stack.ResetForCanvas(static_cast<const CProjectInfo*>(nullptr)), 6);
}
