// The renderer's cell spans: the AVX2 and the plain bodies give the same bits on random data, and
// both agree with the per-cell formulas written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "app/canvas/gRenderCellSpans.h"
#include "app/paint/CLayerRowMath.h"
#include "framework/imaging/gSimdLevel.h"

namespace {

// 77 is nine groups of eight plus a tail of five; with offsets up to seven, n runs from 70 to 77.
constexpr int32_t kCount = 77; // odd: whole groups of eight and a tail

struct SpanCase {
    const char* name;
    int32_t offset; // misaligned starts
    int32_t k;      // paper strength 0..255
    // Combined as (k * o) >> 8, this gives the bare strength; for "misaligned", 77 * 200 >> 8 is
    // 60.
    int32_t o;      // opacity 0..256
    uint32_t paperPixel;
    uint32_t alphaMode; // 0 random, 1 all 0, 2 all 255, 3 0 / 255 / random mixed
};

// The cases reach the ends of each range: paper strength 0 and 255, opacity 0, 1 and 256, paper
// alpha 0, 0x80 and 0xFF, and cell alphas all 0, all 255 or mixed.
const SpanCase kCases[] = {
    {"plain", 0, 128, 256, 0xFFF0E8D0u, 0},
    {"misaligned", 3, 77, 200, 0xFFF0E8D0u, 3},
    {"alpha0", 1, 255, 256, 0xFFFFFFFFu, 1},
    {"alpha255", 5, 0, 256, 0xFF102030u, 2},
    {"paperClear", 2, 200, 131, 0x00F0E8D0u, 3},
    {"paperHalf", 7, 13, 1, 0x80F0E8D0u, 0},
    {"opacity0", 4, 255, 0, 0xFFF0E8D0u, 3},
};

// Makes eight more cells than asked for. Alpha comes from the top byte of one draw unless
// alphaMode forces it. In mode 3, each cell picks random, 0 or 255 with a fresh draw, and every
// other field takes its own draw.
std::vector<CPaintCell> Cells(std::mt19937& random, uint32_t alphaMode, int32_t n)
{
    std::vector<CPaintCell> cells(size_t(n) + 8);
    for (CPaintCell& c : cells) {
        const uint32_t r = uint32_t(random());
        uint32_t a = r >> 24;
        const uint32_t pick = alphaMode == 3 ? uint32_t(random()) % 3 : alphaMode;
        if (pick == 1) a = 0;
        else if (pick == 2) a = 255;
        c.colour = (a << 24) | (uint32_t(random()) & 0x00FFFFFFu);
        c.thickness = uint16_t(random());
        c.wetness = uint16_t(random());
        c.shine = uint8_t(random());
        c.colourValue = uint8_t(random());
    }
    return cells;
}

// Runs work once at each level and expects the same outputs.
template <class Work> void BothLevels(Work&& work)
{
    // Runs the plain body first, then AVX2, and compares the returned containers as wholes. The
    // level is left at AVX2, which each test also sets again when it ends.
    gSetSimdLevel(kSimdNone);
    const auto plain = work();
    gSetSimdLevel(kSimdAvx2);
    const auto fast = work();
    EXPECT_EQ(plain, fast);
}

} // namespace

TEST(gRenderCellSpans, ColoursAndShineMatchAtBothLevels)
{
    std::mt19937 random(11);
    for (const SpanCase& t : kCases) {
        SCOPED_TRACE(t.name);
        const std::vector<CPaintCell> cells = Cells(random, t.alphaMode, kCount + t.offset);
        std::vector<uint32_t> shine(size_t(kCount) + 8), composited(size_t(kCount) + 8);
        // Each word holds two byte values, one in the low byte of each 16-bit half, matching the
        // layout of the pairs written below.
        for (uint32_t& s : shine) s = (uint32_t(random()) & 0x00FF00FFu);
        for (uint32_t& p : composited) p = uint32_t(random());
        const uint32_t paperPair = (uint32_t(random()) & 0x00FF00FFu);
        const int32_t bare = (t.k * t.o) >> 8;
        // Spans start at the offset and all end at cell kCount, so every start is misaligned in a
        // different way.
        const int32_t n = kCount - t.offset;
        BothLevels([&] {
            std::vector<uint32_t> colours(static_cast<size_t>(n)), pixels(static_cast<size_t>(n)), pairs(static_cast<size_t>(n));
            // Colours must be copied unchanged, and each pair must pack shine into the high half
            // and colourValue into the low half.
            gRenderCellColours(cells.data() + t.offset, n, colours.data(), pixels.data(), pairs.data());
            for (int32_t j = 0; j < n; ++j) {
                const CPaintCell& c = cells[size_t(j + t.offset)];
                const uint32_t colour = c.colour; // packed: not bound by reference
                EXPECT_EQ(colours[size_t(j)], colour);
                EXPECT_EQ(pairs[size_t(j)], (uint32_t(c.shine) << 16) | c.colourValue);
            }
            // Stand-in for the paper composite: pixels with alphas of their own.
            std::memcpy(pixels.data(), composited.data() + t.offset, size_t(n) * 4);
            std::vector<uint32_t> s(shine.begin() + t.offset, shine.begin() + t.offset + n);
            // The pixels are only expected to be the composited pixels with alpha scaled by o. The
            // shine in s is checked only between the two levels, through the returned vector.
            gRenderColourShine(colours.data(), pairs.data(), pixels.data(), s.data(), n, t.paperPixel, paperPair, bare,
                               t.o);
            for (int32_t j = 0; j < n; ++j)
                EXPECT_EQ(pixels[size_t(j)], gScaleAlphaBy(composited[size_t(j + t.offset)], uint32_t(t.o)));
            // Where no paint lies, the shine moves towards the paper's pair alone.
            std::vector<uint32_t> bare(shine.begin() + t.offset, shine.begin() + t.offset + n);
            gRenderBareShine(bare.data(), n, paperPair, t.k);
            for (int32_t j = 0; j < n; ++j) {
                const uint32_t a = shine[size_t(j + t.offset)];
                // Each 16-bit half moves towards the paper's by k / 256, with an arithmetic shift.
                // For example, a half of 100 against a paper half of 200 at k 128 becomes 150.
                const int32_t hi = int32_t(a >> 16) + (((int32_t(paperPair >> 16) - int32_t(a >> 16)) * t.k) >> 8);
                const int32_t lo = int32_t(a & 0xFFFF) + (((int32_t(paperPair & 0xFFFF) - int32_t(a & 0xFFFF)) * t.k) >> 8);
                EXPECT_EQ(bare[size_t(j)], (uint32_t(hi) << 16) | uint32_t(lo)) << j;
            }
            // Shine, bare shine and pixels are joined, so BothLevels compares all three outputs.
            std::vector<uint32_t> out = s;
            out.insert(out.end(), bare.begin(), bare.end());
            out.insert(out.end(), pixels.begin(), pixels.end());
            return out;
        });
    }
    gSetSimdLevel(kSimdAvx2);
}

// Every case is run through each channel operation, both with cells and bare (cells null). Whole
// rows must match between levels, and the first cell must match a hand-worked value.
TEST(gRenderCellSpans, ReliefMatchesAtBothLevelsForEveryOperation)
{
    std::mt19937 random(12);
    for (const SpanCase& t : kCases) {
        const std::vector<CPaintCell> cells = Cells(random, t.alphaMode, kCount + t.offset);
        std::vector<int32_t> start(static_cast<size_t>(kCount));
        for (int32_t& h : start) h = int32_t(random());
        // The extremes make keep * h and the sums overflow 32 bits; the expected value is worked
        // in 64 bits and then truncated.
        start[0] = INT32_MIN; // heights that wrap
        start[1] = INT32_MAX;
        // keep is 256 minus the bare strength; for "plain" it is 256 - 128 = 128.
        const int32_t keep = 256 - ((t.k * t.o) >> 8);
        for (int32_t op : {kChannelOpLerp, kChannelOpAdd, kChannelOpMax})
            for (bool bare : {false, true}) {
                SCOPED_TRACE(testing::Message() << t.name << " op " << op << (bare ? " bare" : ""));
                const int32_t n = kCount - t.offset;
                BothLevels([&] {
                    std::vector<int32_t> h(start.begin(), start.begin() + n);
                    gRenderReliefCells(op, bare ? nullptr : cells.data() + t.offset, h.data(), n, t.k, t.o, keep);
                    // The first cell worked by hand.
                    const int64_t a = bare ? 0 : cells[size_t(t.offset)].colour >> 24;
                    // Without paint the strength is (k * o) >> 8. With paint, k is raised towards
                    // 256 by the cell's alpha. For example, k 128, alpha 255 and o 256 give 128 +
                    // 127 = 255, and 255 * 256 >> 8 is 255.
                    const int64_t e = bare ? (int64_t(t.k) * t.o) >> 8 : ((t.k + (((256 - t.k) * a) >> 8)) * t.o) >> 8;
                    const int64_t b = bare ? 0 : int64_t(cells[size_t(t.offset)].thickness) * e;
                    const int64_t base = (int64_t(keep) * start[0]) >> 8;
                    // Lerp mixes base towards b + 1 by e / 256, add sums the two, and max keeps
                    // the larger.
                    const int64_t want = op == kChannelOpLerp ? base + (((b + 1 - base) * e) >> 8)
                                         : op == kChannelOpAdd ? base + b
                                                               : std::max(base, b);
                    EXPECT_EQ(h[0], int32_t(uint32_t(want)));
                    return h;
                });
            }
    }
    gSetSimdLevel(kSimdAvx2);
}

// The horizontal gradient is the left minus the right neighbour in the middle row of r plus the
// same in q. The vertical one is the top row minus the bottom row. At the row's ends, a missing
// neighbour is replaced by the column itself. The shine value is bits 16 to 23.
TEST(gRenderCellSpans, LightInputsReadEdgesFromThemselves)
{
    constexpr int32_t kWidth = 41;
    std::mt19937 random(13);
    std::vector<int32_t> rows[6];
    for (auto& r : rows) {
        r.resize(kWidth);
        for (int32_t& v : r) v = int32_t(random());
    }
    std::vector<uint32_t> shine(kWidth);
    for (uint32_t& s : shine) s = uint32_t(random());
    const int32_t* r[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    const int32_t* q[3] = {rows[3].data(), rows[4].data(), rows[5].data()};
    // Whole row, a start at the left edge, one inside, one ending at the right edge, single columns.
    const int32_t spans[][2] = {{0, kWidth}, {0, 9}, {5, 17}, {30, 11}, {0, 1}, {40, 1}, {20, 1}};
    // Each level is checked against the formula directly rather than against the other level.
    for (eSimdLevel level : {kSimdNone, kSimdAvx2}) {
        gSetSimdLevel(level);
        for (const auto& span : spans) {
            const int32_t start = span[0], n = span[1];
            SCOPED_TRACE(testing::Message() << "level " << level << " start " << start << " n " << n);
            std::vector<int32_t> gx(static_cast<size_t>(n)), gy(static_cast<size_t>(n)), s(static_cast<size_t>(n));
            // kWidth - 1 is passed as the last column, so spans ending there must clamp their
            // right neighbour.
            gRenderLightInputs(r, q, shine.data(), start, n, kWidth - 1, gx.data(), gy.data(), s.data());
            for (int32_t j = 0; j < n; ++j) {
                const int32_t x = start + j;
                const int32_t xl = x > 0 ? x - 1 : x;
                const int32_t xr = x < kWidth - 1 ? x + 1 : x;
                // Unsigned arithmetic makes the wrapping differences of random heights exact
                // modulo 2^32.
                const uint32_t wantX = uint32_t(r[1][xl]) - uint32_t(r[1][xr]) + (uint32_t(q[1][xl]) - uint32_t(q[1][xr]));
                const uint32_t wantY = uint32_t(r[0][x]) - uint32_t(r[2][x]) + (uint32_t(q[0][x]) - uint32_t(q[2][x]));
                EXPECT_EQ(uint32_t(gx[size_t(j)]), wantX) << j;
                EXPECT_EQ(uint32_t(gy[size_t(j)]), wantY) << j;
                EXPECT_EQ(s[size_t(j)], int32_t(shine[size_t(x)] >> 16) & 0xFF);
            }
        }
    }
    gSetSimdLevel(kSimdAvx2);
}

TEST(gRenderCellSpans, PaperGrainMatchesAtBothLevels)
{
    std::mt19937 random(14);
    struct DepthCase {
        int64_t d;
        int32_t ko;
    };
    // Depths of the grain strength's range, the limits of the fast body and one beyond it.
    const DepthCase depths[] = {{0, 255}, {512, 128}, {-512, 77}, {1 << 22, 255}, {-(1 << 22), 1}, {int64_t(1) << 30, 200}};
    for (const DepthCase& c : depths)
        for (int32_t offset : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "d " << c.d << " offset " << offset);
            std::vector<int32_t> g(static_cast<size_t>(kCount)), start(static_cast<size_t>(kCount));
            // About a third of the grain values are 0 or 255 and the rest are random bytes, so
            // both ends of the grain range occur often.
            for (int32_t& v : g) v = int32_t(random() % 3 == 0 ? (random() & 1) * 255 : random() & 0xFF);
            for (int32_t& v : start) v = int32_t(random());
            // The extreme heights sit at the first two cells of each span, at either offset.
            start[size_t(offset)] = INT32_MIN;
            start[size_t(offset) + 1] = INT32_MAX;
            // Against a negative depth the grain is measured down from 255, so (g - off) * d is
            // never negative. For example, g 55 and d -512 give 102400.
            const int64_t off = c.d >= 0 ? 0 : 255;
            const int32_t n = kCount - offset;
            BothLevels([&] {
                std::vector<int32_t> paper(start.begin() + offset, start.end());
                gRenderLayPaper(g.data() + offset, paper.data(), n, off, c.d, c.ko);
                for (int32_t j = 0; j < n; ++j) {
                    const int64_t h = (g[size_t(j + offset)] - off) * c.d;
                    const int64_t p = start[size_t(j + offset)];
                    // The paper height moves towards h + 1 by ko / 256 and is truncated to 32
                    // bits. For example, p 0, h 1023 and ko 128 give 512.
                    EXPECT_EQ(paper[size_t(j)], int32_t(uint32_t(p + (((h + 1 - p) * c.ko) >> 8)))) << j;
                }
                return paper;
            });
        }
    gSetSimdLevel(kSimdAvx2);
}
