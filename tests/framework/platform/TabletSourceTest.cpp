// The tablet source: recorded pen events decoded into packets, the packet queue and its messages, and
// the real source without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "framework/platform/EventQueue.h"
#include "framework/platform/TabletSource.h"

using platform::TabletDevice;
using platform::TabletEventRecord;
using platform::TabletPacket;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A pen on valuators 0..4: x and y 0..1000, pressure 0..2000, tilt in degrees (no resolution).
TabletDevice Pen(int32_t id, bool eraser = false, bool tilt = true)
{
    TabletDevice d;
    d.id = id;
    d.eraser = eraser;
    d.x = {0, 0.0, 1000.0, 0.0};
    d.y = {1, 0.0, 1000.0, 0.0};
    d.pressure = {2, 0.0, 2000.0, 0.0};
    if (tilt) {
        d.tiltX = {3, -64.0, 63.0, 0.0};
        d.tiltY = {4, -64.0, 63.0, 0.0};
    }
    return d;
}

TabletEventRecord Motion(int32_t source, std::initializer_list<std::pair<int32_t, double>> values,
                         TabletEventRecord::eKind kind = TabletEventRecord::kMotion, int32_t button = 0)
{
    TabletEventRecord e;
    e.kind = kind;
    e.sourceId = source;
    e.button = button;
    for (auto [i, v] : values) {
        e.valuatorMask |= 1u << i;
        e.values[size_t(i)] = v;
    }
    return e;
}

} // namespace

TEST(TabletDecode, PositionPressureAndButtonsOfRecordedEvents)
{
    TabletDevice pen = Pen(7);
    TabletPacket p;
    // Motion with every axis.
    ASSERT_TRUE(DecodeTabletEvent(Motion(7, {{0, 500}, {1, 250}, {2, 1000}}), 3, &pen, &p));
    EXPECT_EQ(p.x, 0x8000);
    EXPECT_EQ(p.y, 0x4000);
    EXPECT_EQ(p.normalPressure, 32767u);
    EXPECT_EQ(p.cursor, 3u);
    EXPECT_EQ(p.status, 0u);
    EXPECT_EQ(p.buttons, 0u);
    // A raw event carries only what changed: x and y stay.
    ASSERT_TRUE(DecodeTabletEvent(Motion(7, {{2, 2000}}), 3, &pen, &p));
    EXPECT_EQ(p.x, 0x8000);
    EXPECT_EQ(p.normalPressure, platform::kTabletPressureMax);
    // Tip and barrel buttons.
    ASSERT_TRUE(DecodeTabletEvent(Motion(7, {}, TabletEventRecord::kButtonPress, 1), 3, &pen, &p));
    ASSERT_TRUE(DecodeTabletEvent(Motion(7, {}, TabletEventRecord::kButtonPress, 3), 3, &pen, &p));
    EXPECT_EQ(p.buttons, 0b101u);
    ASSERT_TRUE(DecodeTabletEvent(Motion(7, {}, TabletEventRecord::kButtonRelease, 1), 3, &pen, &p));
    EXPECT_EQ(p.buttons, 0b100u);
    // A button number beyond the 32 bits, with nothing else, makes no packet.
    EXPECT_FALSE(DecodeTabletEvent(Motion(7, {}, TabletEventRecord::kButtonPress, 40), 3, &pen, &p));
    EXPECT_FALSE(DecodeTabletEvent(Motion(7, {}, TabletEventRecord::kButtonPress, 0), 3, &pen, &p));
    // The eraser end marks its packets.
    TabletDevice eraser = Pen(8, true);
    ASSERT_TRUE(DecodeTabletEvent(Motion(8, {{2, 10}}), 4, &eraser, &p));
    EXPECT_EQ(p.status, platform::kTabletStatusInvert);
}

TEST(TabletDecode, OutsideValuesSaturate)
{
    struct Case {
        double x, pressure;
        int32_t wantX;
        uint32_t wantPressure;
    };
    const Case cases[] = {
        {-50.0, -1.0, 0, 0u},
        {5000.0, 1e30, platform::kTabletAxisExtent, platform::kTabletPressureMax},
        {kNaN, kNaN, 0, 0u},
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
         platform::kTabletAxisExtent, 0u},
    };
    for (const Case& c : cases) {
        TabletDevice pen = Pen(1);
        TabletPacket p;
        ASSERT_TRUE(DecodeTabletEvent(Motion(1, {{0, c.x}, {2, c.pressure}}), 0, &pen, &p));
        EXPECT_EQ(p.x, c.wantX) << c.x;
        EXPECT_EQ(p.normalPressure, c.wantPressure) << c.pressure;
    }
    // An axis without range gives 0, not a division by zero.
    TabletDevice flat = Pen(1);
    flat.pressure.maximum = flat.pressure.minimum;
    TabletPacket p;
    ASSERT_TRUE(DecodeTabletEvent(Motion(1, {{2, 5}}), 0, &flat, &p));
    EXPECT_EQ(p.normalPressure, 0u);
}

TEST(TabletDecode, TiltBecomesAzimuthAndAltitude)
{
    struct Case {
        double tiltX, tiltY, resolution; // resolution 0: degrees
        int32_t azimuth, altitude;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 900},         // upright
        {45, 0, 0, 900, 450},      // top leans right: east
        {0, 45, 0, 1800, 450},     // toward the user: south
        {-45, 0, 0, 2700, 450},    // left: west
        {0, -45, 0, 0, 450},       // away: north
        {45, 45, 0, 1350, 353},    // south-east, more tilted than either axis alone
        {180.0 / std::numbers::pi * 0.5, 0, 180.0 / std::numbers::pi, 900, 614}, // units per radian (one unit a degree)
    };
    for (const Case& c : cases) {
        TabletDevice pen = Pen(1);
        pen.tiltX.resolution = pen.tiltY.resolution = c.resolution;
        TabletPacket p;
        ASSERT_TRUE(DecodeTabletEvent(Motion(1, {{3, c.tiltX}, {4, c.tiltY}}), 0, &pen, &p));
        EXPECT_EQ(p.azimuth, c.azimuth) << c.tiltX << " " << c.tiltY;
        EXPECT_EQ(p.altitude, c.altitude) << c.tiltX << " " << c.tiltY;
    }
    // A pen without tilt axes is upright.
    TabletDevice plain = Pen(1, false, false);
    TabletPacket p;
    ASSERT_TRUE(DecodeTabletEvent(Motion(1, {{3, 40}, {4, 40}}), 0, &plain, &p));
    EXPECT_EQ(p.altitude, 900);
    EXPECT_EQ(p.azimuth, 0);
}

struct QueueFixture : ::testing::Test {
    platform::LocalEventQueue queue;
    platform::ScopedService<platform::EventQueue> scope{queue};
    platform::FakeTabletSource source;

    void SetUp() override { source.devices = {Pen(11), Pen(12, true)}; }
    void Move(int32_t device, double x) { source.Feed(Motion(device, {{0, x}})); }
};

TEST_F(QueueFixture, PacketsAreAnnouncedToTheContextWindowAndReadBySerial)
{
    Move(11, 100); // no context yet: nothing is kept
    EXPECT_EQ(source.QueuedPackets(), 0u);
    const uint64_t ctx = source.Open(42);
    ASSERT_NE(ctx, 0u);
    EXPECT_EQ(source.Open(43), 0u); // one context at a time
    Move(11, 100);
    Move(12, 200);
    Move(11, 300);
    Move(99, 400); // unknown device
    ASSERT_EQ(queue.Size(), 3u);
    platform::Event m[3];
    for (auto& e : m) ASSERT_TRUE(queue.Peek({}, &e, true));
    EXPECT_EQ(m[0].message, platform::kMsgTabletPacket);
    EXPECT_EQ(m[0].window, 42u);
    EXPECT_EQ(uint64_t(m[0].lParam), ctx);
    // Reading the second drops the first with it; the third stays.
    TabletPacket p;
    EXPECT_FALSE(source.ReadPacket(ctx + 1, m[1].wParam, &p));
    ASSERT_TRUE(source.ReadPacket(ctx, m[1].wParam, &p));
    EXPECT_EQ(p.cursor, 1u);
    EXPECT_EQ(p.status, platform::kTabletStatusInvert);
    EXPECT_FALSE(source.ReadPacket(ctx, m[0].wParam, &p));
    EXPECT_EQ(source.QueuedPackets(), 1u);
    ASSERT_TRUE(source.ReadPacket(ctx, m[2].wParam, &p));
    EXPECT_EQ(p.x, int32_t(0.3 * platform::kTabletAxisExtent));
}

TEST_F(QueueFixture, BoundedQueueDisablingAndFlushing)
{
    const uint64_t ctx = source.Open(1);
    ASSERT_TRUE(source.SetQueueSize(ctx, 2));
    EXPECT_FALSE(source.SetQueueSize(ctx, 0));
    EXPECT_FALSE(source.SetQueueSize(ctx, 1000000));
    for (int i = 0; i < 5; ++i) Move(11, i);
    EXPECT_EQ(source.QueuedPackets(), 2u); // the oldest went
    EXPECT_EQ(source.FlushPackets(ctx, 120), 2);
    EXPECT_EQ(source.FlushPackets(ctx, 120), 0);

    queue.Clear();
    ASSERT_TRUE(source.Enable(ctx, false));
    Move(11, 1);
    EXPECT_EQ(queue.Size(), 0u);
    ASSERT_TRUE(source.Enable(ctx, true));
    Move(11, 1);
    EXPECT_EQ(queue.Size(), 1u);

    source.AnnounceInfoChange();
    platform::Event info;
    EXPECT_TRUE(queue.Peek(platform::EventFilter::Message(platform::kMsgTabletInfoChange), &info, true));
    source.Close(ctx);
    EXPECT_FALSE(source.Enable(ctx, true));
    EXPECT_EQ(source.FlushPackets(ctx, 10), 0);
}

TEST(TabletSourceReal, NoDisplayMeansNoTablet)
{
    unsetenv("DISPLAY");
    platform::TabletSource& real = platform::TabletSource::Real();
    EXPECT_FALSE(real.IsPresent());
    EXPECT_EQ(real.Open(1), 0u);
    real.Pump(); // harmless without a connection
}
