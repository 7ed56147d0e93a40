// The layer stack refuses a structural change whose undo record cannot be written.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerManager.h"
#include "tests/support/LayerStackDoubles.h"
#include "tests/support/PaintCells.h"

using testsupport::Build;
using testsupport::LayerStackRig;
using namespace testsupport::kinds;

namespace {

// Failure code the undo double is set to return; each change must hand back this same code, so the
// undo failure reaches the caller unchanged.
constexpr int32_t kDiskFull = 16;

TEST(LayerStackRefusal, AChangeWithoutItsRecordLeavesTheStackAsItWas)
{
    gInitGammaTable();
    struct Case {
        const char* name;
        std::function<int32_t(CLayerManager&)> change;
    };
    // Every case runs on 0 paint, 1 end marker, 2 and 3 paint members, 4 group start, 5 paint on
    // top. The cases pick the top layer, the group start, the member pair, the group, the whole
    // stack, a move of the top layer to the bottom, and two additions above the top.
    const Case cases[] = {
        {"remove layer", [](CLayerManager& s) { return s.RemoveLayer(5); }},
        {"remove group", [](CLayerManager& s) { return s.RemoveLayer(4); }},
        {"merge", [](CLayerManager& s) {
             int32_t pair[2] = {2, 3};
             return s.MergeRange(pair, 1);
         }},
        {"merge group", [](CLayerManager& s) { return s.MergeGroup(4, 1); }},
        {"flatten", [](CLayerManager& s) { return s.FlattenAll(1); }},
        {"move", [](CLayerManager& s) {
             int32_t fromTo[2] = {5, 0};
             return s.MoveLayer(fromTo, 1);
         }},
        {"add layer", [](CLayerManager& s) { return s.AddLayer(1, 1, P, 6); }},
        {"add group", [](CLayerManager& s) { return s.AddLayer(1, 1, S1, 6); }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh rig, so one refused change cannot carry over into the next.
        LayerStackRig rig(16, 8);
        Build(rig, {P, E, P, P, S1, P});
        // Merge, group merge and flatten would rewrite the cells of member 3, so this painted cell
        // shows whether a refused change touched any cells.
        ASSERT_TRUE(testsupport::PutCell(CLayerManager::AsPaintLayer(rig.stack.GetLayer(3))->cells, 1, 1,
                                         testsupport::MakeCell(0xFF336699u, 40)));
        rig.stack.currentIndex = 5;
        // Entry pointers are kept as well as kinds, because a stack rebuilt from new objects of
        // the same kinds would still fail the identity check.
        std::vector<CLayerBase*> entries;
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < rig.stack.GetCount(); ++i) {
            entries.push_back(rig.stack.GetLayer(i));
            kinds.push_back(rig.stack.GetLayer(i)->GetKind());
        }
        rig.undo.failWith = kDiskFull;

        EXPECT_EQ(c.change(rig.stack), kDiskFull) << c.name;
        ASSERT_EQ(rig.stack.GetCount(), int32_t(entries.size())) << c.name;
        for (int32_t i = 0; i < rig.stack.GetCount(); ++i) {
            EXPECT_EQ(rig.stack.GetLayer(i), entries[size_t(i)]) << c.name << " " << i;
            EXPECT_EQ(rig.stack.GetLayer(i)->GetKind(), kinds[size_t(i)]) << c.name << " " << i;
        }
        EXPECT_EQ(rig.stack.currentIndex, 5) << c.name;
        const CPaintCell kept = testsupport::CellAt(CLayerManager::AsPaintLayer(rig.stack.GetLayer(3))->cells, 1, 1);
        EXPECT_EQ(kept.colour, 0xFF336699u) << c.name;
        EXPECT_EQ(kept.thickness, 40) << c.name;
    }
}

} // namespace
