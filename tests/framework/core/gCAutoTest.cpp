/*
 * Tests two scope guards. gCAutoPtr holds a reference to a caller's pointer slot; when it owns the
 * object it deletes it and nulls the slot. gCAutoRestore writes a value back into a variable when
 * its scope ends, either a value given up front or the value it saw when made.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/core/gCAutoPtr.h"
#include "framework/core/gCAutoRestore.h"
#include "framework/core/gCBaseObject.h"

namespace {

// Counts Derived destructions so each test can tell how many deletes really happened; tests reset
// it first.
int gDestroyed = 0;

class Owned : public gCBaseObject {
public:
    // Virtual so that deleting a Derived through an Owned pointer reaches ~Derived.
    virtual ~Owned() = default;
};
class Derived : public Owned {
public:
    ~Derived() override { ++gDestroyed; }
};

} // namespace

TEST(gCAutoPtr, DeletesOwnedObjectOnceAndClearsTheSlot)
{
    gDestroyed = 0;
    Owned* slot = new Derived;
    {
        gCAutoPtr<Owned> guard(slot);
        // Clear deletes at once and nulls the caller's slot, which is why the later destructor has
        // nothing left to delete.
        guard.Clear();
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(gDestroyed, 1);
    } // the destructor finds the slot empty
    EXPECT_EQ(gDestroyed, 1);

    slot = new Derived;
    { gCAutoPtr<Owned> guard(slot); }
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(gDestroyed, 2);
}

TEST(gCAutoPtr, NotOwningOrEmptySlotDoesNothing)
{
    gDestroyed = 0;
    Derived object;
    Owned* slot = &object;
    { gCAutoPtr<Owned> guard(slot, false); }
    EXPECT_EQ(slot, &object);
    EXPECT_EQ(gDestroyed, 0);

    Owned* empty = nullptr;
    {
        gCAutoPtr<Owned> guard(empty);
        guard.Reset();
    }
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(gDestroyed, 0);
}

TEST(gCAutoRestore, RestoresOnceOnEveryWayOut)
{
    int32_t reporting = 1;
    auto leaveEarly = [&](bool early) {
        // Writes 0 into reporting on every exit, so even the 7 set below is replaced.
        gCAutoRestore<int32_t> clear(reporting, 0);
        if (early) return 1;
        reporting = 7;
        return 2;
    };
    EXPECT_EQ(leaveEarly(true), 1);
    EXPECT_EQ(reporting, 0);
    reporting = 1;
    EXPECT_EQ(leaveEarly(false), 2);
    EXPECT_EQ(reporting, 0);

    int32_t value = 5;
    {
        gCAutoRestore<int32_t> keep(value); // saves the current value
        value = 9;
    }
    EXPECT_EQ(value, 5);
}

TEST(gCAutoRestore, CancelledOrInactiveGuardDoesNotWrite)
{
    int32_t value = 3;
    {
        gCAutoRestore<int32_t> guard(value, 0);
        // Nulling target cancels the write-back.
        guard.target = nullptr;
        value = 4;
    }
    EXPECT_EQ(value, 4);
    {
        gCAutoRestore<int32_t> guard(value, 0, false);
    }
    EXPECT_EQ(value, 4);
}
