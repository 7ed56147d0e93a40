/*
 * gGetBlendFunction maps a mode number to a function that writes one blended word through its out
 * pointer and returns that pointer. The tests pin hand-worked results for modes 0 to 27 from a
 * table and check which mode numbers exist. They also check that a transparent source leaves the
 * destination word for the listed modes. Finally they replay the dissolve mode against a copy of
 * the generator state it shares across calls.
 */
#include "framework/imaging/gBlendFunction.h"

#include <gtest/gtest.h>

namespace {

// Packs a pixel with alpha in the top byte, then red, green and blue.
constexpr uint32_t Px(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// One table row; in the first "over" row the expected values fit source-over with truncation:
// alpha 128 + 128 * 127 / 255 ≈ 192, red 255 * 128 / 192 = 170, blue 128 * 127 / 192 ≈ 84.7,
// stored as 84.
struct BlendCase {
    int32_t mode;
    uint32_t source;
    uint32_t destination;
    uint32_t expected;
};

// Pixels as (alpha, red, green, blue).
const BlendCase kCases[] = {
    // over, behind, clipped over, copy
    {0, Px(128, 255, 0, 0), Px(128, 0, 0, 255), Px(192, 170, 0, 84)},
    {0, Px(64, 255, 255, 255), Px(192, 0, 0, 0), Px(208, 78, 78, 78)},
    {0, Px(128, 255, 255, 255), Px(255, 0, 0, 0), Px(255, 128, 128, 128)},
    {0, Px(128, 1, 2, 3), Px(0, 9, 9, 9), Px(128, 1, 2, 3)},
    {0, Px(0, 1, 2, 3), Px(77, 9, 9, 9), Px(77, 9, 9, 9)},
    {1, Px(128, 255, 0, 0), Px(128, 0, 0, 255), Px(192, 84, 0, 170)},
    {2, Px(255, 255, 0, 0), Px(128, 0, 0, 0), Px(192, 170, 0, 0)},
    {2, Px(255, 255, 0, 0), Px(0, 10, 20, 30), Px(0, 10, 20, 30)},
    {3, Px(7, 1, 2, 3), Px(255, 9, 9, 9), Px(7, 1, 2, 3)},
    // multiply family
    {5, Px(255, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 32, 32, 32)},
    {5, Px(128, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 48, 48, 48)},
    {6, Px(255, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 64, 64, 64)},
    {6, Px(255, 255, 255, 255), Px(255, 200, 200, 200), Px(255, 255, 255, 255)},
    {6, Px(100, 200, 200, 200), Px(255, 100, 100, 100), Px(255, 121, 121, 121)},
    {7, Px(255, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 161, 161, 161)},
    {8, Px(255, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 66, 66, 66)},
    {8, Px(255, 0, 0, 0), Px(255, 0, 0, 0), Px(255, 0, 0, 0)}, // wraps to 261, shown as 0
    {8, Px(0, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 64, 64, 64)},
    {9, Px(255, 10, 200, 128), Px(255, 100, 100, 128), Px(255, 100, 200, 128)},
    {9, Px(128, 10, 200, 128), Px(255, 100, 100, 128), Px(255, 100, 150, 128)},
    {10, Px(255, 10, 200, 128), Px(255, 100, 100, 128), Px(255, 10, 100, 128)},
    {11, Px(255, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 129, 129, 129)},
    {11, Px(1, 255, 255, 255), Px(64, 10, 10, 10), Px(255, 10, 10, 10)}, // alpha always 255
    {12, Px(255, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 0, 0, 0)},
    {13, Px(255, 255, 255, 255), Px(255, 128, 128, 128), Px(255, 192, 192, 192)},
    {13, Px(255, 0, 0, 0), Px(255, 128, 128, 128), Px(255, 64, 64, 64)},
    // light family
    {14, Px(255, 64, 64, 200), Px(255, 192, 192, 100), Px(255, 97, 97, 188)},
    {15, Px(255, 128, 64, 100), Px(255, 64, 192, 200), Px(255, 64, 161, 189)},
    {16, Px(255, 64, 64, 64), Px(255, 192, 192, 192), Px(255, 96, 96, 96)},
    {17, Px(255, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 1, 1, 1)},
    {18, Px(128, 128, 128, 128), Px(255, 64, 64, 64), Px(255, 128, 128, 128)},
    {19, Px(255, 128, 128, 100), Px(255, 64, 64, 200), Px(255, 64, 64, 188)},
    // differences
    {20, Px(255, 10, 200, 128), Px(255, 100, 100, 128), Px(255, 90, 100, 0)},
    {21, Px(255, 10, 200, 128), Px(255, 100, 100, 128), Px(255, 165, 155, 255)},
    {22, Px(255, 10, 200, 128), Px(255, 100, 100, 128), Px(255, 145, 45, 1)},
    {23, Px(255, 10, 200, 128), Px(255, 100, 100, 128), Px(255, 110, 210, 254)},
    // hue, saturation, brightness, colour
    {24, Px(255, 255, 0, 0), Px(255, 64, 96, 128), Px(255, 128, 64, 64)},
    {24, Px(255, 90, 90, 90), Px(64, 64, 96, 128), Px(64, 64, 96, 128)}, // grey source
    {25, Px(255, 255, 0, 0), Px(255, 64, 96, 128), Px(255, 0, 1, 128)},
    {25, Px(255, 255, 0, 0), Px(64, 50, 50, 50), Px(64, 50, 50, 50)}, // grey destination
    {26, Px(255, 255, 0, 0), Px(255, 64, 96, 128), Px(255, 191, 223, 255)},
    {27, Px(255, 255, 0, 0), Px(255, 64, 96, 128), Px(255, 128, 0, 0)},
};

TEST(gBlendFunction, TableOfModes)
{
    for (const BlendCase& c : kCases) {
        gWidgetBlendProc f = gGetBlendFunction(c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        // The sentinel fills out first, so a function that returned without writing fails the
        // comparison rather than passing on a leftover zero.
        uint32_t out = 0xDEADBEEF;
        EXPECT_EQ(f(&out, c.source, c.destination), &out);
        EXPECT_EQ(out, c.expected) << "mode " << c.mode << std::hex << " source " << c.source << " destination "
                                   << c.destination;
    }
}

TEST(gBlendFunction, OnlyModes0To27Exist)
{
    // Numbers just outside both ends give null; every number below kBlendModeCount gives a
    // function.
    EXPECT_EQ(gGetBlendFunction(-1), nullptr);
    EXPECT_EQ(gGetBlendFunction(28), nullptr);
    for (int32_t mode = 0; mode < kBlendModeCount; ++mode) EXPECT_NE(gGetBlendFunction(mode), nullptr);
}

TEST(gBlendFunction, TransparentSourceLeavesDestinationWord)
{
    const uint32_t destination = Px(0x40, 10, 20, 30);
    // out starts at 0 and the destination is not 0, so each listed mode has to write the
    // destination word itself, alpha included.
    for (int32_t mode : {5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}) {
        uint32_t out = 0;
        gGetBlendFunction(mode)(&out, Px(0, 200, 100, 50), destination);
        EXPECT_EQ(out, destination) << mode;
    }
}

TEST(gBlendFunction, DissolveFollowsTheProcessGenerator)
{
    gCDissolveGenerator fresh;
    EXPECT_EQ(fresh.Step(), 0x44u); // (214013 XOR 0x9E3779B9) AND 0xFF
    EXPECT_EQ(fresh.w1, 214013u);
    EXPECT_EQ(fresh.w2, 0x9E3779B9u);

    gWidgetBlendProc dissolve = gGetBlendFunction(4);
    const uint32_t source = Px(128, 1, 2, 3);
    const uint32_t destination = Px(200, 40, 50, 60);
    // replay is a separate object holding the shared generator's state at this point; the loop
    // expects each dissolve call to step the shared generator once, so stepping replay alongside
    // predicts every choice.
    gCDissolveGenerator replay = gDissolveGenerator();
    int32_t taken = 0;
    for (int32_t i = 0; i < 4096; ++i) {
        uint32_t out = 0;
        dissolve(&out, source, destination);
        // A source with alpha 128 is taken when the step value is at most 128, which is 129 of 256
        // values, so about 4096 * 129 / 256 = 2064 calls take it; when taken, the output keeps the
        // destination's alpha 200 with the source colour.
        const bool take = replay.Step() <= 128;
        EXPECT_EQ(out, take ? Px(200, 1, 2, 3) : destination);
        taken += take;
    }
    // After 4096 calls the shared generator must stand exactly where replay does, one step per
    // call.
    EXPECT_EQ(gDissolveGenerator().w1, replay.w1);
    EXPECT_EQ(gDissolveGenerator().w2, replay.w2);
    EXPECT_NEAR(taken, 4096 * 129 / 256, 200);

    // Opaque sources always cover; transparent ones only when r is 0.
    for (int32_t i = 0; i < 512; ++i) {
        uint32_t out = 0;
        // This step keeps replay level with the opaque call below, whose choice needs no check:
        // every step value from 0 to 255 is at most 255.
        replay.Step();
        dissolve(&out, Px(255, 1, 2, 3), destination);
        EXPECT_EQ(out, Px(200, 1, 2, 3));
        const uint32_t r0 = replay.Step();
        dissolve(&out, Px(0, 1, 2, 3), destination);
        EXPECT_EQ(out, r0 == 0 ? Px(200, 1, 2, 3) : destination);
    }
}

} // namespace
