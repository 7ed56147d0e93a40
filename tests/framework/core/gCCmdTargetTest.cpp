/*
 * Tests message routing among command targets. Any gCCmdTarget, including a gCResourceObject, can
 * forward a message to one of two global receivers, the backdrop and backbone targets, as a
 * command or a query. The receiver's OnMessage sees the message, the sender, the value and a flag
 * telling which kind it is, and its answer comes back to the caller. A separate command road
 * delivers gSendCommand calls to OnCommand. The receivers are process-wide, so the fixture clears
 * them around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/CTimeStep.h"
#include "framework/core/CTimer.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCResourceObject.h"

namespace {

struct Command {
    uint32_t message;
    int64_t a;
    int64_t b;
};

struct Received {
    uint32_t message;
    gCCmdTarget* sender;
    int64_t value;
    int32_t isCommand;
};

// Stores every call it gets and answers with the preset answer, so tests can check both what
// arrived and what came back.
class RecordingTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        received.push_back({message, sender, value, isCommand});
        return answer;
    }
    int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override
    {
        commands.push_back({message, a, b});
        return answer;
    }

    std::vector<Received> received;
    std::vector<Command> commands;
    int32_t answer = 0;
};

// The global targets outlive a test; every test starts and ends without them.
class CmdTargetTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // Clearing in SetUp as well as TearDown keeps a failed test's receivers from reaching the next
    // test.
    static void Clear()
    {
        gSetBackdropTarget(nullptr);
        gSetBackboneTarget(nullptr);
        gSetCommandRoad(nullptr);
    }
};

using Forwarder = int32_t (gCCmdTarget::*)(uint32_t, gCCmdTarget*, int64_t);

// Ties each forwarder to the receiver it should reach and the flag that receiver should see.
struct Road {
    const char* name;
    Forwarder forward;
    bool toBackdrop;
    int32_t flag;
};

const Road kRoads[] = {
    {"SendToBackdrop", &gCCmdTarget::SendToBackdrop, true, kMessageCommand},
    {"SendToBackbone", &gCCmdTarget::SendToBackbone, false, kMessageCommand},
    {"QueryBackdrop", &gCCmdTarget::QueryBackdrop, true, kMessageQuery},
    {"QueryBackbone", &gCCmdTarget::QueryBackbone, false, kMessageQuery},
};

TEST_F(CmdTargetTest, ForwardersAnswerZeroWhileNoTargetIsSet)
{
    gCCmdTarget sender;
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        // Member-pointer call: with no receiver installed, every forwarder answers 0.
        EXPECT_EQ((sender.*road.forward)(0xFF000003, &sender, 1), 0);
    }
}

TEST_F(CmdTargetTest, EachForwarderReachesItsTargetWithItsFlag)
{
    RecordingTarget backdrop, backbone;
    backdrop.answer = 2;
    backbone.answer = 23;
    gSetBackdropTarget(&backdrop);
    gSetBackboneTarget(&backbone);
    EXPECT_EQ(gGetBackdropTarget(), &backdrop);
    EXPECT_EQ(gGetBackboneTarget(), &backbone);

    // Any command target reaches the same two targets, a resource object included.
    gCResourceObject sender;
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        // Both logs are cleared for each row, so the check on the missed receiver covers only this
        // forwarder.
        backdrop.received.clear();
        backbone.received.clear();
        const int32_t answer = (sender.*road.forward)(0xFF00000E, &sender, -5);
        RecordingTarget& hit = road.toBackdrop ? backdrop : backbone;
        RecordingTarget& missed = road.toBackdrop ? backbone : backdrop;
        EXPECT_EQ(answer, hit.answer); // the receiver's answer comes back unchanged
        ASSERT_EQ(hit.received.size(), 1u);
        EXPECT_TRUE(missed.received.empty());
        EXPECT_EQ(hit.received[0].message, 0xFF00000Eu);
        EXPECT_EQ(hit.received[0].sender, &sender);
        EXPECT_EQ(hit.received[0].value, -5);
        EXPECT_EQ(hit.received[0].isCommand, road.flag);
    }
}

TEST_F(CmdTargetTest, ClearingOneTargetLeavesTheOther)
{
    RecordingTarget backdrop, backbone;
    gSetBackdropTarget(&backdrop);
    gSetBackboneTarget(&backbone);
    // Removing the backdrop receiver leaves the backbone one installed.
    gSetBackdropTarget(nullptr);
    backbone.answer = 2;
    gCCmdTarget sender;
    EXPECT_EQ(sender.SendToBackdrop(1, &sender, 0), 0);
    EXPECT_EQ(sender.QueryBackbone(1, &sender, 0), 2);
    EXPECT_TRUE(backdrop.received.empty());
    EXPECT_EQ(backbone.received.size(), 1u);
}

TEST_F(CmdTargetTest, PointerValuesTravelWhole)
{
    RecordingTarget backbone;
    gSetBackboneTarget(&backbone);
    gCCmdTarget sender;

    int32_t answerSlot = 0;
    const int64_t wide = int64_t(0x8123456789ABCDEFull); // both halves and the sign bit matter
    // gMessageValue packs a pointer into the 64-bit value, and gMessagePointer below turns it back
    // into the same address.
    ASSERT_EQ(sender.SendToBackbone(0xFF001055, &sender, gMessageValue(&answerSlot)), 0);
    ASSERT_EQ(sender.QueryBackbone(0xFF001055, &sender, wide), 0);
    ASSERT_EQ(backbone.received.size(), 2u);
    EXPECT_EQ(gMessagePointer<int32_t>(backbone.received[0].value), &answerSlot);
    EXPECT_EQ(backbone.received[1].value, wide);
}

TEST_F(CmdTargetTest, DefaultHandlersAnswerZero)
{
    gCCmdTarget plain;
    // A plain gCCmdTarget used as the receiver falls back to the default handlers.
    gSetBackboneTarget(&plain);
    EXPECT_EQ(plain.SendToBackbone(0xFF000003, &plain, 1), 0);
    EXPECT_EQ(plain.OnCommand(0xF1000300, 1, 2), 0);
}

TEST_F(CmdTargetTest, CommandRoadReachesTheInstalledReceiver)
{
    // With no road installed, the call answers 0.
    EXPECT_EQ(gSendCommand(0xF1000300, 1, 2), 0); // nobody listens yet

    RecordingTarget road;
    road.answer = 9;
    gSetCommandRoad(&road);
    int32_t object = 0;
    EXPECT_EQ(gSendCommand(0xF1000302, gMessageValue(&object), 16777215), 9);
    ASSERT_EQ(road.commands.size(), 1u);
    EXPECT_EQ(road.commands[0].message, 0xF1000302u);
    EXPECT_EQ(gMessagePointer<int32_t>(road.commands[0].a), &object);
    EXPECT_EQ(road.commands[0].b, 16777215);
    EXPECT_TRUE(road.received.empty()); // the target road is not involved
}

TEST(ResourceObject, StartsEmptyAndEveryClassHasVersion07)
{
    // A new resource object has id 0, type code 0, owned sharing and empty names.
    gCResourceObject plain;
    EXPECT_EQ(plain.GetID(), 0);
    EXPECT_EQ(plain.GetTypeCode(), 0u);
    EXPECT_EQ(plain.GetShared(), kResourceOwned);
    EXPECT_TRUE(plain.GetName().IsEmpty());
    EXPECT_TRUE(plain.GetTypeName().IsEmpty());

    CTimer timer;
    CTimeStep tween(0.0f, 1.0f, 10.0f, 1.0f, 1);
    for (const gCResourceObject* object : {static_cast<const gCResourceObject*>(&plain),
                                           static_cast<const gCResourceObject*>(&timer),
                                           static_cast<const gCResourceObject*>(&tween)}) {
        // Exact float comparison: each of the three objects reports the same version value.
        EXPECT_EQ(object->GetVersion(), 0.7f);
    }
}

TEST(ResourceObject, KeepsItsFields)
{
    gCResourceObject object;
    object.SetID(-12);
    object.SetTypeCode(0x696D6167); // 'imag'
    object.SetShared(kResourceShared);
    // Both name setters answer 0.
    ASSERT_EQ(object.SetName(u"Brush"), 0);
    ASSERT_EQ(object.SetTypeName(u"Image"), 0);
    EXPECT_EQ(object.GetID(), -12);
    EXPECT_EQ(object.GetTypeCode(), 0x696D6167u);
    EXPECT_EQ(object.GetShared(), kResourceShared);
    EXPECT_TRUE(object.GetName().View() == u"Brush");
    EXPECT_TRUE(object.GetTypeName().View() == u"Image");
}

} // namespace
