// The renderer's per-cell spans, plain and AVX2. The AVX2 bodies read eight 10-byte cells with one
// gather per field group and keep every product the plain code takes in 64 bits in 64 bits too, so
// wrapping heights wrap the same way.
#include "app/canvas/gRenderCellSpans.h"

#include <algorithm>
#include <cstring>

#include "app/paint/CLayerRowMath.h"
#include "framework/imaging/gSimdLevel.h"

#if defined(TZ_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace {

// Thin forwards to the header's helpers, so the plain loops and the scalar tails use the same
// arithmetic the AVX2 bodies reproduce lane by lane.
inline int32_t LerpDown(int32_t a, int32_t b, int32_t t) { return gRenderLerpDown(a, b, t); }
inline uint32_t LerpPair(uint32_t a, uint32_t b, int32_t t) { return gRenderLerpPair(a, b, t); }
template <int32_t Op> inline int32_t CombineHeight(int64_t base, int64_t b, int64_t e)
{
    return gRenderCombineHeight<Op>(base, b, e);
}

// Fills the three per-cell arrays the later spans read; pixels starts as a copy of colours and is
// changed later, after the paint is laid on the paper.
void CellColoursPlain(const CPaintCell* cells, int32_t n, uint32_t* colours, uint32_t* pixels, uint32_t* pairs)
{
    for (int32_t j = 0; j < n; ++j) {
        uint32_t c;
        // memcpy copies the four colour bytes of the cell as one word, the same bytes the AVX2
        // gather at byte offset 0 reads.
        std::memcpy(&c, &cells[j].colour, sizeof(c));
        colours[j] = c;
        pixels[j] = c;
        pairs[j] = (uint32_t(cells[j].shine) << 16) | cells[j].colourValue;
    }
}

// Each cell takes one of two branches on its own colour alpha; pixels' alpha is read for the shine
// weight and only then scaled by o.
void ColourShinePlain(const uint32_t* colours, const uint32_t* pairs, uint32_t* pixels, uint32_t* s, int32_t n,
                      uint32_t paperPixel, uint32_t paperPair, int32_t bareWeight, int32_t o)
{
    for (int32_t j = 0; j < n; ++j) {
        // The branch depends on the cell's own colour alpha (colours), not on pixels, whose alpha
        // already includes the paper.
        const int32_t ak = int32_t(colours[j] >> 24);
        if (ak == 0) {
            // A cell without paint shows the paper exactly as a missing tile does: a tile made for a
            // stroke (or read from a file) must not change the paper around it.
            if (paperPixel >> 24) s[j] = LerpPair(s[j], paperPair, bareWeight);
        } else {
            const int64_t ap = int64_t(pixels[j] >> 24);
            // (ak x 257 + ak / 2) >> 8 stretches 0..255 onto 0..256: ak 255 gives 65662 >> 8 =
            // 256, ak 128 gives 128, ak 1 gives 1.
            const uint32_t v = LerpPair(paperPair, pairs[j], (ak * 257 + ak / 2) >> 8);
            // The same stretch on the pixel alpha, times o, shifted by 16: ap 255 and o 256 give
            // 65662 x 256 >> 16 = 256, so an opaque pixel at full opacity takes v whole.
            const int32_t wL = int32_t(((ap * 257 + ap / 2) * o) >> 16);
            s[j] = wL == 256 ? v : LerpPair(s[j], v, wL); // a full weight takes v whole
        }
        // Done after wL is taken, so o weighs the shine only once; the alpha scaled here is what
        // the pixels carry onward.
        pixels[j] = gScaleAlphaBy(pixels[j], uint32_t(o));
    }
}

// Weight e grows from k for bare cells to about 256 x o / 256 for opaque ones, and the thickness
// times e is the target height.
template <int32_t Op>
void ReliefCellsPlain(const CPaintCell* cells, int32_t* heights, int32_t n, int32_t k, int32_t o, int32_t keep)
{
    // No cells: every column uses the weight of a bare cell and a target height of 0.
    if (!cells) {
        const int64_t e = (int64_t(k) * o) >> 8;
        for (int32_t j = 0; j < n; ++j) heights[j] = CombineHeight<Op>((int64_t(keep) * heights[j]) >> 8, 0, e);
        return;
    }
    for (int32_t j = 0; j < n; ++j) {
        const int32_t a = int32_t(cells[j].colour >> 24);
        const int32_t t = cells[j].thickness;
        // k + ((256 - k) x a >> 8), scaled by o: k 64, alpha 255, o 256 give 64 + 191 = 255, then
        // 255 x 256 >> 8 = 255; alpha 0 gives the cells-absent weight k x o >> 8.
        const int64_t e = (int64_t(k + (((256 - k) * a) >> 8)) * o) >> 8;
        heights[j] = CombineHeight<Op>((int64_t(keep) * heights[j]) >> 8, int64_t(t) * e, e);
    }
}

// Plain form of the paper lay; off and d are 64-bit, so the height and the product with ko never
// wrap before the final truncation to 32 bits.
void LayPaperPlain(const int32_t* g, int32_t* paper, int32_t n, int64_t off, int64_t d, int32_t ko)
{
    for (int32_t j = 0; j < n; ++j) {
        const int64_t h = (g[j] - off) * d;
        paper[j] = int32_t(uint32_t(paper[j] + (((h + 1 - paper[j]) * ko) >> 8)));
    }
}

#if defined(TZ_AVX2_PATHS)
// Byte offsets of eight cells, for gathers.
TZ_TARGET_AVX2 inline __m256i CellOffsets()
{
    // Cells are packed back to back, so cell j starts j x sizeof(CPaintCell) bytes past the first.
    constexpr int32_t s = int32_t(sizeof(CPaintCell));
    return _mm256_setr_epi32(0, s, 2 * s, 3 * s, 4 * s, 5 * s, 6 * s, 7 * s);
}

// The 32 bits at byte offset at of each of eight cells (at + 4 <= 10, so no read leaves a cell).
TZ_TARGET_AVX2 inline __m256i Gather(const CPaintCell* cells, int32_t at)
{
    // Scale 1 makes the offsets plain byte counts; the loads need no alignment.
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(reinterpret_cast<const char*>(cells) + at),
                                  CellOffsets(), 1);
}

TZ_TARGET_AVX2 inline __m256i LerpDown8(__m256i a, __m256i b, __m256i t)
{
    return _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(b, a), t), 8));
}

// The upper half is taken with a logical shift, as the scalar a >> 16 on an unsigned word is.
TZ_TARGET_AVX2 inline __m256i LerpPair8(__m256i a, __m256i b, __m256i t)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i hi = LerpDown8(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16), t);
    const __m256i lo = LerpDown8(_mm256_and_si256(a, low), _mm256_and_si256(b, low), t);
    return _mm256_or_si256(_mm256_slli_epi32(hi, 16), lo);
}

// Per lane, the low 32 bits of (int64(x) x e - int64(y) x e) >> 8.
TZ_TARGET_AVX2 inline __m256i MulSubShift8(__m256i x, __m256i y, __m256i e)
{
    // Even lanes: _mm256_mul_epi32 multiplies the low signed 32 bits of each 64-bit lane into a
    // full 64-bit product. A logical shift is enough because only the low 32 bits of the result
    // are kept, and those match the arithmetic shift.
    const __m256i even = _mm256_srli_epi64(_mm256_sub_epi64(_mm256_mul_epi32(x, e), _mm256_mul_epi32(y, e)), 8);
    const __m256i xo = _mm256_srli_epi64(x, 32);
    const __m256i yo = _mm256_srli_epi64(y, 32);
    const __m256i eo = _mm256_srli_epi64(e, 32);
    // Odd lanes: the odd words are moved down, multiplied the same way, and the result's low 32
    // bits moved back up.
    const __m256i odd =
        _mm256_slli_epi64(_mm256_srli_epi64(_mm256_sub_epi64(_mm256_mul_epi32(xo, eo), _mm256_mul_epi32(yo, eo)), 8), 32);
    // 0xAA takes words 1, 3, 5 and 7 from odd and the rest from even, dropping the even products'
    // upper halves.
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// Like every AVX2 body here it handles whole groups of eight and returns how many it did; the
// caller's plain loop finishes the rest, so n need not be a multiple of 8.
TZ_TARGET_AVX2 int32_t CellColoursAvx2(const CPaintCell* cells, int32_t n, uint32_t* colours, uint32_t* pixels,
                                       uint32_t* pairs)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i c = Gather(cells + i, 0);
        // Wetness, shine and colour value: shine lands in bits 16..23.
        const __m256i w = Gather(cells + i, 6);
        // Byte 8 (shine) is already in bits 16..23; w >> 24 brings byte 9 down to the low byte,
        // giving shine << 16 | colourValue.
        const __m256i pair = _mm256_or_si256(_mm256_and_si256(w, _mm256_set1_epi32(0xFF0000)), _mm256_srli_epi32(w, 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours + i), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + i), pair);
    }
    return i;
}

// Both branches of the plain loop are computed for every lane and picked with blends instead of a
// jump.
TZ_TARGET_AVX2 int32_t ColourShineAvx2(const uint32_t* colours, const uint32_t* pairs, uint32_t* pixels, uint32_t* s,
                                       int32_t n, uint32_t paperPixel, uint32_t paperPair, int32_t bareWeight,
                                       int32_t o)
{
    const __m256i paper = _mm256_set1_epi32(int32_t(paperPair));
    const __m256i bareT = _mm256_set1_epi32(bareWeight);
    const __m256i ov = _mm256_set1_epi32(o);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(256);
    const __m256i k257 = _mm256_set1_epi32(257);
    const bool paperShows = (paperPixel >> 24) != 0;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i col = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i));
        const __m256i pix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        const __m256i pr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + i));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i ak = _mm256_srli_epi32(col, 24);
        const __m256i ap = _mm256_srli_epi32(pix, 24);
        // ak >> 1 is ak / 2 for these non-negative values, so tv is the same 0..256 stretch as the
        // plain code.
        const __m256i tv = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(ak, k257), _mm256_srli_epi32(ak, 1)), 8);
        const __m256i v = LerpPair8(paper, pr, tv);
        const __m256i wL = _mm256_srli_epi32(
            _mm256_mullo_epi32(_mm256_add_epi32(_mm256_mullo_epi32(ap, k257), _mm256_srli_epi32(ap, 1)), ov), 16);
        // The wL == 256 blend mirrors the plain code's shortcut for a full weight.
        const __m256i lit = _mm256_blendv_epi8(LerpPair8(old, v, wL), v, _mm256_cmpeq_epi32(wL, full));
        const __m256i bare = paperShows ? LerpPair8(old, paper, bareT) : old;
        // Lanes whose colour alpha is 0 take the bare result, the others the lit one.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i), _mm256_blendv_epi8(lit, bare, _mm256_cmpeq_epi32(ak, zero)));
        // (pix >> 8) is at most 0xFFFFFF, and times o up to 256 it still fits in 32 bits, so the
        // top byte of the product is the scaled alpha.
        const __m256i alpha = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(pix, 8), ov), 24), 24);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i),
                            _mm256_or_si256(_mm256_and_si256(pix, _mm256_set1_epi32(0x00FFFFFF)), alpha));
    }
    return i;
}

// For depths whose heights (g - off) x d + 1 fit in 32 bits.
TZ_TARGET_AVX2 int32_t LayPaperAvx2(const int32_t* g, int32_t* paper, int32_t n, int32_t off, int32_t d, int32_t ko)
{
    const __m256i offV = _mm256_set1_epi32(off);
    const __m256i dV = _mm256_set1_epi32(d);
    const __m256i koV = _mm256_set1_epi32(ko);
    const __m256i one = _mm256_set1_epi32(1);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // A 32-bit product, exact only under the caller's bounds on off and d.
        const __m256i h = _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + i)), offV), dV);
        __m256i* p = reinterpret_cast<__m256i*>(paper + i);
        const __m256i q = _mm256_loadu_si256(p);
        // q + (((h + 1) x ko - q x ko) >> 8) with 64-bit products gives the plain code's bits even
        // where h + 1 - q would wrap in 32 bits.
        _mm256_storeu_si256(p, _mm256_add_epi32(q, MulSubShift8(_mm256_add_epi32(h, one), q, koV)));
    }
    return i;
}

TZ_TARGET_AVX2 int32_t BareShineAvx2(uint32_t* s, int32_t n, uint32_t paperPair, int32_t t)
{
    const __m256i paper = _mm256_set1_epi32(int32_t(paperPair));
    const __m256i tv = _mm256_set1_epi32(t);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(s + i);
        _mm256_storeu_si256(p, LerpPair8(_mm256_loadu_si256(p), paper, tv));
    }
    return i;
}

TZ_TARGET_AVX2 inline __m256i At(const int32_t* row, int32_t i)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
}

// The gradients of columns whose neighbours both exist: j from..to - 1 of the span at start.
TZ_TARGET_AVX2 void GradientsAvx2(const int32_t* rc, const int32_t* qc, int32_t start, int32_t from, int32_t to,
                                  int32_t* gx)
{
    int32_t j = from;
    // Each load reads x - 1 .. x + 8, so from and to must keep every column read inside
    // 0..lastColumn; the tail handles the last fewer than eight.
    for (; j + 8 <= to; j += 8) {
        const int32_t x = start + j;
        const __m256i d = _mm256_add_epi32(_mm256_sub_epi32(At(rc, x - 1), At(rc, x + 1)),
                                           _mm256_sub_epi32(At(qc, x - 1), At(qc, x + 1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gx + j), d);
    }
    for (; j < to; ++j) {
        const int32_t x = start + j;
        gx[j] = int32_t(uint32_t(rc[x - 1]) - uint32_t(rc[x + 1]) + (uint32_t(qc[x - 1]) - uint32_t(qc[x + 1])));
    }
}

// Vertical differences need no edge handling: the caller passes the rows above and below, in r[0],
// r[2], q[0] and q[2].
TZ_TARGET_AVX2 void VerticalsAvx2(const int32_t* const r[3], const int32_t* const q[3], const uint32_t* shine,
                                  int32_t start, int32_t n, int32_t* gy, int32_t* s)
{
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const int32_t x = start + j;
        const __m256i d = _mm256_add_epi32(_mm256_sub_epi32(At(r[0], x), At(r[2], x)),
                                           _mm256_sub_epi32(At(q[0], x), At(q[2], x)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gy + j), d);
        const __m256i sh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shine + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + j),
                            _mm256_and_si256(_mm256_srli_epi32(sh, 16), _mm256_set1_epi32(0xFF)));
    }
    for (; j < n; ++j) {
        const int32_t x = start + j;
        gy[j] = int32_t(uint32_t(r[0][x]) - uint32_t(r[2][x]) + (uint32_t(q[0][x]) - uint32_t(q[2][x])));
        s[j] = int32_t(shine[x] >> 16) & 0xFF;
    }
}

template <int32_t Op>
TZ_TARGET_AVX2 int32_t ReliefCellsAvx2(const CPaintCell* cells, int32_t* heights, int32_t n, int32_t k, int32_t o,
                                       int32_t keep)
{
    const __m256i keepV = _mm256_set1_epi32(keep);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i kv = _mm256_set1_epi32(k);
    const __m256i rest = _mm256_set1_epi32(256 - k);
    const __m256i ov = _mm256_set1_epi32(o);
    const __m256i one = _mm256_set1_epi32(1);
    // The weight of a bare cell, used for every lane when cells is null.
    const __m256i bareE = _mm256_set1_epi32(int32_t((int64_t(k) * o) >> 8));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(heights + i);
        // keep x height >> 8 with a 64-bit product, kept in 32 bits.
        const __m256i base = MulSubShift8(_mm256_loadu_si256(p), zero, keepV);
        __m256i e = bareE;
        __m256i b = zero;
        if (cells) {
            // Colour bytes 2..3 and the thickness: alpha in bits 8..15, thickness in 16..31.
            const __m256i w = Gather(cells + i, 2);
            // Byte 3 of the cell (the colour's top byte on a little-endian word) is the alpha;
            // byte 4..5 in the top half is the thickness.
            const __m256i a = _mm256_and_si256(_mm256_srli_epi32(w, 8), _mm256_set1_epi32(0xFF));
            e = _mm256_srli_epi32(
                _mm256_mullo_epi32(_mm256_add_epi32(kv, _mm256_srli_epi32(_mm256_mullo_epi32(rest, a), 8)), ov), 8);
            // With k up to 255 and o up to 256, e is at most 255 and a 16-bit thickness times e
            // stays below 2^24, so the 32-bit product loses nothing.
            b = _mm256_mullo_epi32(_mm256_srli_epi32(w, 16), e);
        }
        __m256i h;
        // Lerp uses the 64-bit-product helper so that b + 1 - base, which can wrap in 32 bits, is
        // never formed.
        if constexpr (Op == kChannelOpLerp) h = _mm256_add_epi32(base, MulSubShift8(_mm256_add_epi32(b, one), base, e));
        else if constexpr (Op == kChannelOpAdd) h = _mm256_add_epi32(base, b);
        else h = _mm256_max_epi32(base, b);
        _mm256_storeu_si256(p, h);
    }
    return i;
}
#endif

// Both the build flag and the CPU's reported level must allow AVX2; otherwise every span runs only
// its plain loop.
bool UseAvx2()
{
#if defined(TZ_AVX2_PATHS)
    return gSimdLevel() == kSimdAvx2;
#else
    return false;
#endif
}

// The AVX2 body covers the groups of eight, and the plain loop the remainder.
template <int32_t Op> void ReliefCells(const CPaintCell* cells, int32_t* heights, int32_t n, int32_t k, int32_t o, int32_t keep)
{
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    if (UseAvx2()) done = ReliefCellsAvx2<Op>(cells, heights, n, k, o, keep);
#endif
    // A null cells stays null, so the remaining columns also take the bare-cell branch.
    ReliefCellsPlain<Op>(cells ? cells + done : nullptr, heights + done, n - done, k, o, keep);
}

} // namespace

void gRenderCellColours(const CPaintCell* cells, int32_t n, uint32_t* colours, uint32_t* pixels, uint32_t* pairs)
{
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    if (UseAvx2()) done = CellColoursAvx2(cells, n, colours, pixels, pairs);
#endif
    CellColoursPlain(cells + done, n - done, colours + done, pixels + done, pairs + done);
}

void gRenderBareShine(uint32_t* s, int32_t n, uint32_t paperPair, int32_t t)
{
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    if (UseAvx2()) done = BareShineAvx2(s, n, paperPair, t);
#endif
    for (int32_t j = done; j < n; ++j) s[j] = LerpPair(s[j], paperPair, t);
}

void gRenderColourShine(const uint32_t* colours, const uint32_t* pairs, uint32_t* pixels, uint32_t* s, int32_t n,
                        uint32_t paperPixel, uint32_t paperPair, int32_t bareWeight, int32_t o)
{
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    if (UseAvx2()) done = ColourShineAvx2(colours, pairs, pixels, s, n, paperPixel, paperPair, bareWeight, o);
#endif
    ColourShinePlain(colours + done, pairs + done, pixels + done, s + done, n - done, paperPixel, paperPair,
                     bareWeight, o);
}

void gRenderReliefCells(int32_t op, const CPaintCell* cells, int32_t* heights, int32_t n, int32_t k, int32_t o,
                        int32_t keep)
{
    // Any op other than Lerp or Add takes the Max form.
    if (op == kChannelOpLerp) ReliefCells<kChannelOpLerp>(cells, heights, n, k, o, keep);
    else if (op == kChannelOpAdd) ReliefCells<kChannelOpAdd>(cells, heights, n, k, o, keep);
    else ReliefCells<kChannelOpMax>(cells, heights, n, k, o, keep);
}

void gRenderLayPaper(const int32_t* g, int32_t* paper, int32_t n, int64_t off, int64_t d, int32_t ko)
{
    // AVX2 runs only when every height fits in 32 bits: |g - off| <= 255 and |d| <= 2^22 give at
    // most 255 x 4194304 = 1069547520, below 2^31; anything else falls back to the 64-bit plain
    // loop.
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    // Grain values lie in 0..255 and off is 0 or 255: |g - off| <= 255.
    if (UseAvx2() && (off == 0 || off == 255) && d >= -(int64_t(1) << 22) && d <= (int64_t(1) << 22))
        done = LayPaperAvx2(g, paper, n, int32_t(off), int32_t(d), ko);
#endif
    LayPaperPlain(g + done, paper + done, n - done, off, d, ko);
}

void gRenderLightInputs(const int32_t* const r[3], const int32_t* const q[3], const uint32_t* shine, int32_t start,
                        int32_t n, int32_t lastColumn, int32_t* gx, int32_t* gy, int32_t* s)
{
    const int32_t* rp = r[0];
    const int32_t* rc = r[1];
    const int32_t* rn = r[2];
    const int32_t* qp = q[0];
    const int32_t* qc = q[1];
    const int32_t* qn = q[2];
    // Differences wrap in 32 bits.
    const auto edge = [&](int32_t j) {
        // An edge column uses itself for a missing neighbour: x 0 reads columns 0 and 1, x
        // lastColumn reads lastColumn - 1 and lastColumn.
        const int32_t x = start + j;
        const int32_t xl = x > 0 ? x - 1 : x;
        const int32_t xr = x < lastColumn ? x + 1 : x;
        gx[j] = int32_t(uint32_t(rc[xl]) - uint32_t(rc[xr]) + (uint32_t(qc[xl]) - uint32_t(qc[xr])));
    };
    // Columns with both neighbours in a plain loop the compiler can vectorise; the edges apart.
    const int32_t inFirst = start > 0 ? 0 : 1;
    // inEnd is the span index of lastColumn when the span reaches it, so that column is left to
    // edge; start 0, n 10, lastColumn 9 give inFirst 1, inEnd 9: columns 0 and 9 are edges and
    // 1..8 interior.
    const int32_t inEnd = start + n - 1 < lastColumn ? n : lastColumn - start;
    int32_t j = 0;
    // Bounded by n too, so a one-column span at column 0 runs only edge(0).
    for (; j < inFirst && j < n; ++j) edge(j);
#if defined(TZ_AVX2_PATHS)
    if (UseAvx2()) {
        // Skipped when inEnd <= j, as for a span holding only edge columns.
        if (j < inEnd) GradientsAvx2(rc, qc, start, j, inEnd, gx);
        // Resumes after the interior; max keeps j where inEnd fell below it, so no column is done
        // twice.
        for (j = std::max(j, inEnd); j < n; ++j) edge(j);
        VerticalsAvx2(r, q, shine, start, n, gy, s);
        return;
    }
#endif
    // Interior columns need no clamping, which leaves the loop free of branches.
    for (; j < inEnd; ++j) {
        const int32_t x = start + j;
        gx[j] = int32_t(uint32_t(rc[x - 1]) - uint32_t(rc[x + 1]) + (uint32_t(qc[x - 1]) - uint32_t(qc[x + 1])));
    }
    for (; j < n; ++j) edge(j);
    // gy and s are filled for every column, edges included, in a separate pass.
    for (j = 0; j < n; ++j) {
        const int32_t x = start + j;
        gy[j] = int32_t(uint32_t(rp[x]) - uint32_t(rn[x]) + (uint32_t(qp[x]) - uint32_t(qn[x])));
        s[j] = int32_t(shine[x] >> 16) & 0xFF;
    }
}
