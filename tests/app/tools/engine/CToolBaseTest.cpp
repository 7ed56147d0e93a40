/*
 * Tests the tool base's defaults, size clamping, dirty marking and message handling through
 * ToolProbe, which counts recomputes and exposes the pending head reset. Size changes, enabling
 * auto-clean, colour changes and reset-to-defaults are checked by reading HeadResetPending and the
 * recompute count after each call. Message payloads travel by pointer in gMessageValue: a query
 * writes into the payload, while a command changes the tool and passes its result on. The colour
 * test swaps the global colour source and puts the previous one back before it ends.
 */
#include "app/tools/engine/CToolBase.h"

#include <gtest/gtest.h>

#include "app/tools/engine/CToolColourSource.h"
#include "tests/support/ToolProbe.h"

namespace {

using testsupport::ToolProbe;

TEST(CToolBaseTest, NewToolDefaults)
{
    ToolProbe tool;
    EXPECT_EQ(tool.GetStrokeCount(), 0);
    EXPECT_EQ(tool.GetAutoClean(), 1);
    EXPECT_EQ(tool.GetPressureAmount(), 0.5f);
    EXPECT_EQ(tool.GetSize(), 0.5f);
    EXPECT_EQ(tool.GetReverseHead(), 0);
    EXPECT_EQ(tool.GetStrokeTravel(), 0);
    EXPECT_EQ(tool.HeadResetPending(), 0);
    // The base size ignores pressure: min + size x (max - min).
    EXPECT_EQ(tool.GetActualSize(0.0f), 10.0f);
    // With the min of 2 and max of 18 reported by the size messages, 2 + 0.5 x 16 gives 10 at
    // either pressure.
    EXPECT_EQ(tool.GetActualSize(1.0f), 10.0f);
    EXPECT_EQ(tool.Previous().mGrainLow, -1);
    EXPECT_EQ(tool.Current().mPoint.tilt, 1.0f);
}

TEST(CToolBaseTest, SetSizeClampsAndMarksDirty)
{
    // Stored sizes stay within 0.01 to 10: zero and negatives rise to the floor, 25 drops to the
    // ceiling, and in-range values are kept. Every call marks the tool dirty once, whether or not
    // it clamps.
    const struct {
        float in;
        float stored;
    } cases[] = {{0.0f, 0.01f}, {-3.0f, 0.01f}, {25.0f, 10.0f}, {0.25f, 0.25f}, {10.0f, 10.0f}};
    for (const auto& c : cases) {
        ToolProbe tool;
        tool.SetSize(c.in);
        EXPECT_EQ(tool.GetSize(), c.stored) << c.in;
        EXPECT_EQ(tool.HeadResetPending(), 1) << c.in;
        EXPECT_EQ(tool.recomputes, 1) << c.in;
    }
}

TEST(CToolBaseTest, AutoCleanOnlySetsAPendingReset)
{
    ToolProbe tool;
    tool.SetAutoClean(0);
    EXPECT_EQ(tool.GetAutoClean(), 0);
    // Turning auto-clean off leaves no reset pending; only turning it on requests one.
    EXPECT_EQ(tool.HeadResetPending(), 0);
    tool.HeadResetPending() = 1;
    tool.SetAutoClean(0); // a pending reset stays pending
    EXPECT_EQ(tool.HeadResetPending(), 1);
    tool.HeadResetPending() = 0;
    tool.SetAutoClean(1);
    EXPECT_EQ(tool.HeadResetPending(), 1);
}

TEST(CToolBaseTest, MarkDirtyPassesOnTheRecomputeResult)
{
    ToolProbe tool;
    tool.recomputeResult = 5;
    EXPECT_EQ(tool.MarkDirty(), 5);
    EXPECT_EQ(tool.HeadResetPending(), 1);
}

TEST(CToolBaseTest, SizeMessages)
{
    ToolProbe tool;
    float value = 0.0f;
    // The min and max queries write 2 and 18 into the float payload and return 0.
    EXPECT_EQ(tool.OnMessage(kMsgToolMinSize, nullptr, gMessageValue(&value), kMessageQuery), 0);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(tool.OnMessage(kMsgToolMaxSize, nullptr, gMessageValue(&value), kMessageQuery), 0);
    EXPECT_EQ(value, 18.0f);

    // A query writes the size and changes nothing.
    EXPECT_EQ(tool.OnMessage(kMsgToolSize, nullptr, gMessageValue(&value), kMessageQuery), 0);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(tool.HeadResetPending(), 0);
    EXPECT_EQ(tool.recomputes, 0);

    // A command clamps like SetSize.
    value = 40.0f;
    // 40 is clamped to the ceiling of 10, and the change requests a head reset.
    EXPECT_EQ(tool.OnMessage(kMsgToolSize, nullptr, gMessageValue(&value), kMessageCommand), 0);
    EXPECT_EQ(tool.GetSize(), 10.0f);
    EXPECT_EQ(tool.HeadResetPending(), 1);
}

class PropertyTool : public ToolProbe {
public:
    int32_t ListProperties(gCArray<CToolProperty*>* list) override
    {
        (void)list->Add(new CToolProperty(kPropertyPressure, kPropertyDial));
        (void)list->Add(new CToolProperty(kPropertyResetButton, kPropertyPushButton));
        // Returning 7 shows that OnMessage hands the tool's own result back for the list query.
        return 7;
    }
    int32_t SetProperty(uint32_t textId, float value) override
    {
        // Only the pressure id is handled; any other id returns 0 and changes nothing.
        if (textId != kPropertyPressure) return 0;
        SetPressureAmount(value);
        return 9;
    }
    float GetProperty(uint32_t textId) const override
    {
        return textId == kPropertyPressure ? GetPressureAmount() : 0.0f;
    }
};

TEST(CToolBaseTest, PropertyMessages)
{
    PropertyTool tool;
    gCArray<CToolProperty*> list;
    EXPECT_EQ(tool.OnMessage(kMsgToolListProperties, nullptr, gMessageValue(&list), kMessageQuery), 7);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1]->textId, kPropertyResetButton);
    EXPECT_EQ(list[1]->kind, kPropertyPushButton);
    // The test deletes each property the tool allocated.
    for (CToolProperty* p : list) delete p;

    // A command passes the tool's result on; a query answers 0 and writes the value.
    CToolPropertyValue set{kPropertyPressure, 0.75f};
    EXPECT_EQ(tool.OnMessage(kMsgToolProperty, nullptr, gMessageValue(&set), kMessageCommand), 9);
    EXPECT_EQ(tool.GetPressureAmount(), 0.75f);
    CToolPropertyValue query{kPropertyPressure, -1.0f};
    EXPECT_EQ(tool.OnMessage(kMsgToolProperty, nullptr, gMessageValue(&query), kMessageQuery), 0);
    EXPECT_EQ(query.value, 0.75f);
    // For an id the tool does not know, GetProperty answers 0, and the query writes that over the
    // -1.
    CToolPropertyValue unknown{0x12345678u, -1.0f};
    EXPECT_EQ(tool.OnMessage(kMsgToolProperty, nullptr, gMessageValue(&unknown), kMessageQuery), 0);
    EXPECT_EQ(unknown.value, 0.0f);

    // Reset to defaults brings the pressure back to 0.5 and recomputes.
    const int32_t before = tool.recomputes;
    EXPECT_EQ(tool.OnMessage(kMsgToolResetDefaults, nullptr, 0, kMessageCommand), 0);
    EXPECT_EQ(tool.GetPressureAmount(), 0.5f);
    EXPECT_EQ(tool.recomputes, before + 1);
}

TEST(CToolBaseTest, ColourChangeAndUnknownMessages)
{
    ToolProbe tool;
    EXPECT_EQ(tool.OnMessage(kMsgToolColourChanged, nullptr, 0, kMessageCommand), 0);
    EXPECT_EQ(tool.HeadResetPending(), 1);
    // Unknown ids and missing payloads answer 0 and touch nothing.
    EXPECT_EQ(tool.OnMessage(0xFF001053, nullptr, 0, kMessageCommand), 0);
    // With a null payload the size command returns 0 and the size stays at the default 0.5.
    EXPECT_EQ(tool.OnMessage(kMsgToolSize, nullptr, 0, kMessageCommand), 0);
    EXPECT_EQ(tool.GetSize(), 0.5f);
}

class FixedColour : public CToolColourSource {
public:
    void GetColour(uint32_t* colour) override { *colour = 0x80FF2010; }
    float GetColourValue() override { return 0.25f; }
};

TEST(CToolBaseTest, ColourComesFromTheInstalledSource)
{
    ToolProbe tool;
    uint32_t colour = 1;
    // Before the test installs its source, the colour reads 0, overwriting the starting 1, and the
    // value reads 0.
    EXPECT_EQ(*tool.GetColour(&colour), 0u);
    EXPECT_EQ(tool.GetColourValue(), 0.0f);
    FixedColour source;
    // The setter returns the source it replaces so that it can be put back at the end.
    CToolColourSource* previous = gSetToolColourSource(&source);
    EXPECT_EQ(*tool.GetColour(&colour), 0x80FF2010u);
    EXPECT_EQ(tool.GetColourValue(), 0.25f);
    (void)gSetToolColourSource(previous);
}

} // namespace
