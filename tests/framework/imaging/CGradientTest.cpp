/*
 * Tests CGradient, a list of colour points at positions that builds a 4096-entry colour table on
 * demand, with one extra entry that stays 0. GetTable rebuilds the table only when it is dirty,
 * and the tests check that SetPoint, Read and CopyFrom leave it dirty. The tests cover table
 * values for the three curves, and SetPoint placement checked against a plain reference walk. They
 * also cover coarse and fine sampling, 16-bit grey mode, and the stored form, which is a 20-byte
 * head plus 8 bytes per point, along with its errors. Resource item lists, copying, and loading
 * from a resource file by name and by id are tested too.
 */
#include "framework/imaging/CGradient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/support/ResourceBytes.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

// A memory stream holding the given 32-bit words, rewound.
struct Words {
    // Rewinding after writing lets the reader start at the first word.
    explicit Words(std::initializer_list<uint32_t> words)
    {
        for (uint32_t w : words) EXPECT_EQ(file.WriteUInt32(w), kResultSuccess);
        EXPECT_EQ(file.Rewind(), kResultSuccess);
    }
    gCMemFile file;
};

// Copies the float's bytes so stored forms can hold exact positions.
uint32_t FloatBits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(CGradient, BlackToWhiteTable)
{
    CGradient g;
    EXPECT_TRUE(g.IsDirty());
    const uint32_t* table = g.GetTable();
    EXPECT_FALSE(g.IsDirty());
    EXPECT_EQ(table[0], kBlack);
    EXPECT_EQ(table[2048], 0xFF7F7F7Fu); // u = 128, 255 * 128 / 256 rounded down
    EXPECT_EQ(table[4094], 0xFFFEFEFEu);
    EXPECT_EQ(table[4095], kWhite);
    // Entry 4096 is the spare entry past the table and stays 0.
    EXPECT_EQ(table[4096], 0u);

    g.SetCurve(CGradient::kCurveEased);
    table = g.GetTable();
    EXPECT_EQ(table[1024], 0xFF272727u); // u = 64, smoothstep gives 40
    EXPECT_EQ(table[2048], 0xFF7F7F7Fu);
    g.SetCurve(CGradient::kCurveSpline);
    table = g.GetTable();
    // The spline curve differs from the eased one even at the middle, 0x80 instead of 0x7F, while
    // the ends stay the same.
    EXPECT_EQ(table[1024], 0xFF343434u);
    EXPECT_EQ(table[2048], 0xFF808080u);
    EXPECT_EQ(table[4095], kWhite);
}

TEST(CGradient, SetPointTable)
{
    CGradient g;
    // A point between black and white is inserted at index 1, and the return value is that index.
    EXPECT_EQ(g.SetPoint(kRed, 0.5f), 1);
    EXPECT_EQ(g.GetPoints().Count(), 3);
    // The same position replaces the colour instead of adding a point.
    EXPECT_EQ(g.SetPoint(0xFF00FF00u, 0.5f), 1);
    EXPECT_EQ(g.GetPoints().Count(), 3);
    EXPECT_EQ(g.GetPoints()[1].colour, 0xFF00FF00u);
    EXPECT_EQ(g.SetPoint(0xFF0000FFu, 1.0f), 2);
    EXPECT_EQ(g.GetPoints()[2].colour, 0xFF0000FFu);
    // Position 0 always replaces the first point.
    EXPECT_EQ(g.SetPoint(0xFF111111u, 0.0f), 0);
    EXPECT_EQ(g.SetPoint(0xFF222222u, 0.25f), 1);
    // No point lies beyond 2.5, so nothing is added and -1 comes back; the count stays at 4 from
    // the 0.25 insert.
    EXPECT_EQ(g.SetPoint(0xFF333333u, 2.5f), -1);
    EXPECT_EQ(g.GetPoints().Count(), 4);
    // Every position from 1 up to 2 replaces the last point.
    EXPECT_EQ(g.SetPoint(0xFF444444u, 1.5f), 3);
    EXPECT_EQ(g.SetPoint(0xFF555555u, 1.2f), 3);
    EXPECT_EQ(g.GetPoints()[3].position, 1.2f);
    EXPECT_TRUE(g.IsDirty());
    // The three-colour ramp: red at 0.5 is entry 2048 (2047.5 rounds to even).
    CGradient ramp(kBlack, kWhite);
    EXPECT_EQ(ramp.SetPoint(kRed, 0.5f), 1);
    const uint32_t* table = ramp.GetTable();
    // One entry before red, the black-to-red ramp is one step short of full red.
    EXPECT_EQ(table[2047], 0xFFFE0000u);
    EXPECT_EQ(table[2048], kRed);
    EXPECT_EQ(table[4095], kWhite);
}

// The placing rule written out as a plain walk, to check the gradient's faster search against it.
int32_t ReferenceSetPoint(std::vector<CGradient::Point>& points, uint32_t colour, float position)
{
    const int32_t count = int32_t(points.size());
    // An empty list takes any position as its only point.
    if (count == 0) {
        points.push_back({colour, position});
        return 0;
    }
    if (position == 0.0f) {
        points[0] = {colour, position};
        return 0;
    }
    // This check comes before the walk, so a position from 1 up to 2 never inserts, even where an
    // ordered search would.
    if (position >= 1.0f && position < 2.0f) {
        points[size_t(count - 1)] = {colour, position};
        return count - 1;
    }
    // The first equal position is replaced, or the point goes before the first greater one; a list
    // that is out of order is walked as stored, not searched in sorted order.
    for (int32_t i = 0; i < count; ++i) {
        if (points[size_t(i)].position == position) {
            points[size_t(i)].colour = colour;
            return i;
        }
        if (points[size_t(i)].position > position) {
            points.insert(points.begin() + i, {colour, position});
            return i;
        }
    }
    return -1;
}

TEST(CGradient, SetPointAgreesWithThePlainWalk)
{
    const float positions[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f, 1.5f, 2.5f, -0.5f, 0.5f, 0.3f};
    // Start once from the ordered default and once from an unordered stored list.
    Words unordered{CGradient::kTypeCode, 1, 0, 0, 4, FloatBits(0.0f), 1, FloatBits(0.8f), 2,
                    FloatBits(0.4f), 3, FloatBits(1.0f), 4};
    for (int32_t start = 0; start < 2; ++start) {
        CGradient g;
        std::vector<CGradient::Point> reference{{kBlack, 0.0f}, {kWhite, 1.0f}};
        if (start == 1) {
            ASSERT_EQ(g.Read(&unordered.file), kResultSuccess);
            // Read keeps the points in stored order, so the reference starts with the same
            // unordered list.
            reference = {{1, 0.0f}, {2, 0.8f}, {3, 0.4f}, {4, 1.0f}};
        }
        uint32_t seed = 3;
        for (uint32_t step = 0; step < 3000; ++step) {
            // A fixed linear congruential sequence makes the 3000 steps the same on every run.
            seed = seed * 1664525u + 1013904223u;
            // Each base position gets 0, 0.01, 0.02 or 0.03 added, which mixes exact hits, near
            // misses, negatives and values beyond 2.
            const float position = positions[(seed >> 16) % 12] + float((seed >> 8) & 3) * 0.01f;
            ASSERT_EQ(g.SetPoint(step, position), ReferenceSetPoint(reference, step, position)) << step;
        }
        ASSERT_EQ(size_t(g.GetPoints().Count()), reference.size());
        for (size_t i = 0; i < reference.size(); ++i) {
            EXPECT_EQ(g.GetPoints()[int32_t(i)].colour, reference[i].colour);
            EXPECT_EQ(g.GetPoints()[int32_t(i)].position, reference[i].position);
        }
    }
}

TEST(CGradient, SamplingShortAndLong)
{
    CGradient g(kRed, 0xFF0000FFu);
    const uint32_t* table = g.GetTable();
    uint32_t out = 0;
    for (int32_t position : {0, 1, 37, 99}) {
        // With a length that is not 4096, Sample picks the entry at position × 4096 / length with
        // no blending; for example, 37 of 100 gives entry 1515.
        EXPECT_EQ(*g.Sample(&out, position, 100), table[position * 4096 / 100]);
    }
    EXPECT_EQ(*g.Sample(&out, 0, 4096), table[0]);
    // Position 1 of 4096 is v = 255: entry 0 moved 255/256 of the way to entry 1 (still red).
    g.Sample(&out, 1, 4096);
    EXPECT_EQ(out, kRed);
    g.Sample(&out, 4095, 4096); // v = 0xFFE00: entry 4094 exactly; the spare entry is never reached
    EXPECT_EQ(out, table[4094]);
    uint32_t fine = 0;
    // The value is an 8.8 index: entry 10 in the high bits and 128/256 as the fraction, blending
    // entries 10 and 11 halfway per channel.
    g.SampleFine(&fine, (10u << 8) | 128u);
    const uint32_t a = table[10], b = table[11];
    const int32_t red = int32_t((a >> 16) & 0xFF) + ((int32_t((b >> 16) & 0xFF) - int32_t((a >> 16) & 0xFF)) * 128 >> 8);
    EXPECT_EQ((fine >> 16) & 0xFF, uint32_t(red));
    // Positions outside the length stay at the ends of the ramp.
    EXPECT_EQ(*g.Sample(&out, -5, 100), table[0]);
    // Position 500 of 100 is clamped to 99, and a length of 0 gives entry 0.
    EXPECT_EQ(*g.Sample(&out, 500, 100), table[99 * 4096 / 100]);
    EXPECT_EQ(*g.Sample(&out, 3, 0), table[0]);
}

TEST(CGradient, Grey16Keys)
{
    CGradient red(kRed, kRed);
    red.SetGrey16(1);
    // In grey mode, entries hold a 16-bit grey key in the low bits under full alpha, so a
    // one-colour gradient has the same key everywhere.
    EXPECT_EQ(CGradient::GreyKey(kRed), 0xFF005555u);
    EXPECT_EQ(red.GetTable()[0], 0xFF005555u);
    EXPECT_EQ(red.GetTable()[4095], 0xFF005555u);

    CGradient g;
    g.SetGrey16(1);
    const uint32_t* table = g.GetTable();
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[2048], 0xFF008007u); // u = 32776 of 65536
    EXPECT_EQ(table[4095], 0xFF00FFFFu);
    uint32_t out = 0;
    g.SampleFine(&out, (2048u << 8) | 128u);
    // Fine sampling in grey mode blends the 16-bit key as one number rather than as separate
    // channels.
    EXPECT_EQ(out, 0xFF000000u | (0x8007u + ((table[2049] & 0xFFFFu) - 0x8007u) * 128u / 256u));
}

TEST(CGradient, EndEntriesAreClampedAndNeverStale)
{
    // A last point at 1.0 red makes entry 4095 red; points that end at 0.5 then fade toward white,
    // and entry 4095 must be white too, not the red of the previous build.
    CGradient g(kBlack, kRed);
    EXPECT_EQ(g.GetTable()[4095], kRed);
    Words stored{CGradient::kTypeCode, 1, 0, 0, 2, FloatBits(0.0f), kBlack, FloatBits(0.5f), 0xFF0000FFu};
    ASSERT_EQ(g.Read(&stored.file), kResultSuccess);
    const uint32_t* table = g.GetTable();
    // Blue sits at entry 2048, and past the last point the table fades to white, reaching white at
    // 4095.
    EXPECT_EQ(table[2048], 0xFF0000FFu);
    EXPECT_EQ(table[4094], 0xFFFEFEFFu);
    EXPECT_EQ(table[4095], kWhite);

    // Positions below 0 and beyond 1 stay inside the table (the sanitizer watches the writes).
    Words wide{CGradient::kTypeCode, 1, 0, 0, 3, FloatBits(-3.0f), kRed, FloatBits(0.5f), kBlack, FloatBits(7.0f), kWhite};
    ASSERT_EQ(g.Read(&wide.file), kResultSuccess);
    table = g.GetTable();
    // Points at -3 and 7 are clamped into the table: black at 0.5 lands on 2048 and the spare
    // entry is untouched.
    EXPECT_EQ(table[2048], kBlack);
    EXPECT_EQ(table[4095], kWhite);
    EXPECT_EQ(table[4096], 0u);
}

TEST(CGradient, StoredFormRoundTripAndBytes)
{
    CGradient g(0x80102030u, 0xFF405060u);
    EXPECT_EQ(g.SetPoint(0x11223344u, 0.3f), 1);
    g.SetGrey16(1);
    g.SetCurve(CGradient::kCurveEased);
    gCMemFile file;
    ASSERT_EQ(g.Write(&file), kResultSuccess);
    // A 20-byte head plus 8 bytes for each of the 3 points makes 44 bytes.
    ASSERT_EQ(file.GetLength(), 20 + 3 * 8);
    const uint8_t* bytes = file.block->data;
    // The head words are the type code, version 1, the two setting words for grey mode and curve,
    // and the count 3, all little-endian.
    const uint8_t head[] = {0x64, 0x61, 0x72, 0x67, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20), std::vector<uint8_t>(head, head + 20));
    // Offset 24 is the low byte of colour 0x80102030, after the 4-byte position at offset 20.
    EXPECT_EQ(bytes[24], 0x30); // the first colour follows the first position

    ASSERT_EQ(file.Rewind(), kResultSuccess);
    CGradient back;
    ASSERT_EQ(back.Read(&file), kResultSuccess);
    // Read leaves the gradient dirty, so the first GetTable below rebuilds from the read points.
    EXPECT_TRUE(back.IsDirty());
    EXPECT_EQ(back.GetGrey16(), 1);
    EXPECT_EQ(back.GetCurve(), CGradient::kCurveEased);
    ASSERT_EQ(back.GetPoints().Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetPoints()[i].colour, g.GetPoints()[i].colour);
        EXPECT_EQ(back.GetPoints()[i].position, g.GetPoints()[i].position);
    }
    // The loop runs to kTableSize inclusive, so the spare entry is compared too.
    for (int32_t i = 0; i <= CGradient::kTableSize; ++i) ASSERT_EQ(back.GetTable()[i], g.GetTable()[i]) << i;

    // A stored form of no points empties the list; a point placed afterwards is the only one.
    Words none{CGradient::kTypeCode, 1, 0, 0, 0};
    ASSERT_EQ(back.Read(&none.file), kResultSuccess);
    EXPECT_EQ(back.GetPoints().Count(), 0);
    // With no points, the table still gets the default black-to-white middle grey.
    EXPECT_EQ(back.GetTable()[2048], 0xFF7F7F7Fu);
    EXPECT_EQ(back.SetPoint(kRed, 0.0f), 0);
    EXPECT_EQ(back.GetPoints().Count(), 1);
}

TEST(CGradient, ReadErrorsLeaveTheGradientAsItWas)
{
    struct Case {
        std::vector<uint32_t> words;
        int32_t expected;
    };
    const Case cases[] = {
        {{0x64617267u, 1, 0, 0, 0}, kResultBadParameter},                       // wrong type code
        {{CGradient::kTypeCode, 2, 0, 0, 0}, kResultBadParameter},              // version 2
        {{CGradient::kTypeCode, 1, 0, 0, 0xFFFFFFFFu}, kResultBadParameter},    // negative count
        {{CGradient::kTypeCode, 1, 0, 0, 0x7FFFFFFFu}, kResultInvalidFile},     // more points than bytes
        {{CGradient::kTypeCode, 1, 0, 0, 2, FloatBits(0.0f), kRed, FloatBits(1.0f)}, kResultInvalidFile},
        {{CGradient::kTypeCode, 1, 0}, kResultReadWriteFailed},                 // cut short
    };
    // Each case starts from a red-to-black gradient; after a failed Read it must still have two
    // points, red first, with grey mode off, so Read validates everything before changing
    // anything.
    for (const Case& c : cases) {
        gCMemFile file;
        for (uint32_t w : c.words) ASSERT_EQ(file.WriteUInt32(w), kResultSuccess);
        ASSERT_EQ(file.Rewind(), kResultSuccess);
        CGradient g(kRed, kBlack);
        EXPECT_EQ(g.Read(&file), c.expected);
        ASSERT_EQ(g.GetPoints().Count(), 2);
        EXPECT_EQ(g.GetPoints()[0].colour, kRed);
        EXPECT_EQ(g.GetGrey16(), 0);
    }
    CGradient g;
    EXPECT_EQ(g.Read(nullptr), kResultBadParameter);
}

TEST(CGradient, ResourceItems)
{
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> scoped(boxes);

    // Items are a count, then colour/position pairs, colour first, the reverse of the stored form.
    // They are placed with SetPoint onto the default black/white list: red at 0.5 is inserted,
    // green at 1.0 replaces the last point, and blue at 0.0 replaces the first, giving blue, red,
    // green.
    Words items{3, kRed, FloatBits(0.5f), 0xFF00FF00u, FloatBits(1.0f), 0xFF0000FFu, FloatBits(0.0f)};
    CGradient g;
    ASSERT_EQ(g.ReadItems(&items.file), kResultSuccess);
    ASSERT_EQ(g.GetPoints().Count(), 3);
    EXPECT_EQ(g.GetPoints()[0].colour, 0xFF0000FFu);
    EXPECT_EQ(g.GetPoints()[1].colour, kRed);
    EXPECT_EQ(g.GetPoints()[2].colour, 0xFF00FF00u);
    EXPECT_TRUE(boxes.shown.empty());

    // An item beyond every point fails; the items before it stay.
    Words beyond{2, kRed, FloatBits(0.25f), 0xFF00FF00u, FloatBits(2.0f)};
    CGradient h;
    EXPECT_EQ(h.ReadItems(&beyond.file), kResultResourceRead);
    EXPECT_EQ(h.GetPoints().Count(), 3);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Error adding gradient point."), std::string::npos);

    Words cutColour{2, kRed, FloatBits(0.25f)};
    EXPECT_EQ(h.ReadItems(&cutColour.file), kResultReadWriteFailed);
    Words cutPosition{1, kRed};
    EXPECT_EQ(h.ReadItems(&cutPosition.file), kResultReadWriteFailed);
    gCMemFile empty;
    // An empty stream fails before any point is read, when reading the count.
    EXPECT_NE(h.ReadItems(&empty), kResultSuccess);
    // Each failure above shows exactly one box, and the boxes name the field that could not be
    // read.
    ASSERT_EQ(boxes.shown.size(), 4u);
    EXPECT_NE(boxes.shown[1].text.find("Error reading gradient point colour."), std::string::npos);
    EXPECT_NE(boxes.shown[2].text.find("Error reading gradient position."), std::string::npos);
    EXPECT_NE(boxes.shown[3].text.find("Error reading number of gradient items."), std::string::npos);
}

TEST(CGradient, CopyFromTakesPointsModeAndCurve)
{
    CGradient a(kRed, kBlack);
    EXPECT_EQ(a.SetPoint(0xFF00FF00u, 0.75f), 1);
    a.SetGrey16(1);
    a.SetCurve(CGradient::kCurveSpline);
    CGradient b;
    (void)b.GetTable();
    ASSERT_EQ(b.CopyFrom(a), kResultSuccess);
    EXPECT_TRUE(b.IsDirty());
    EXPECT_EQ(b.GetPoints().Count(), 3);
    EXPECT_EQ(b.GetPoints()[1].position, 0.75f);
    EXPECT_EQ(b.GetGrey16(), 1);
    EXPECT_EQ(b.GetCurve(), CGradient::kCurveSpline);
    EXPECT_EQ(b.GetTypeCode(), CGradient::kTypeCode);
}

TEST(CGradient, LoadsGradientResourcesByNameAndId)
{
    tztest::Bytes items;
    tztest::PutU32(items, 1);
    tztest::PutU32(items, kRed);
    tztest::PutU32(items, FloatBits(0.5f));
    tztest::GrfBuilder grf;
    grf.Version(1);
    (void)grf.Chunk(tztest::FourCC("text"), 5, u"sky", {0, 0});
    (void)grf.Chunk(CGradient::kTypeCode, 5, u"sky", items);
    tztest::TempDir dir{"gradient"};
    const gCFRef ref(gCString::FromUtf8(dir.Put("g.grf", grf.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);

    const gCString sky(u"sky");
    CGradient* byName = CGradient::CreateByName(&sky, &file, nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetID(), 5);
    // The single stored item, red at 0.5, lands between the default black and white.
    ASSERT_EQ(byName->GetPoints().Count(), 3);
    EXPECT_EQ(byName->GetPoints()[1].colour, kRed);
    delete byName;

    gCResIndex index;
    ASSERT_EQ(index.Build(&file), kResultSuccess);
    CGradient byId;
    // The look-up by id also fills in the resource's name from the file.
    ASSERT_EQ(byId.LoadById(5, &file, &index), kResultSuccess);
    EXPECT_EQ(byId.GetName().View(), u"sky");
    EXPECT_EQ(byId.GetPoints()[1].colour, kRed);
    CGradient missing;
    EXPECT_EQ(missing.LoadById(6, &file, &index), kResultResourceNotFound);
    const gCString other(u"sea");
    // A name with no gradient chunk gives no object at all.
    EXPECT_EQ(CGradient::CreateByName(&other, &file, nullptr), nullptr);
}

} // namespace
