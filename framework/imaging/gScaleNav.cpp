/*
 * Copies, converts, scales and tiles pixel rectangles between image navigators and run-length
 * compressed images, in 32-bit ARGB or one-byte grey. Scaling walks destination pixels at 16.16
 * fixed-point source positions from gScaleStep and gScaleStart. Enlargements and mild reductions
 * interpolate bilinearly: each source row is interpolated once across the destination columns,
 * then two such rows are blended. Reductions to half or below may switch to a box average in
 * BoxScale, which reads source rows through a callback so that navigators and run-length planes
 * share it. The masked scaler keeps transparent pixels from lending their colour, and the
 * image-level entry points wrap images in navigators, decompressing and recompressing a compressed
 * destination around the work.
 */
#include "framework/imaging/gScaleNav.h"

#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CPixel.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/CScratch.h"
#include "framework/imaging/gSimdLevel.h"

#ifdef TZ_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

// Entry points that take navigators refuse, with kResultBadParameter, any navigator that fails
// this test.
inline bool Usable(const CImNavBase* n) { return n && n->locked && n->pixels; }
// Zero or negative extents count as empty; callers treat an empty destination as success with
// nothing written.
inline bool Empty(const CImNavBase* n) { return n->width <= 0 || n->height <= 0; }

// a + (b - a) x f / 256, rounded towards minus infinity (arithmetic shift).
inline int32_t Lerp(int32_t a, int32_t b, int32_t f) { return a + (((b - a) * f) >> 8); }

// A shift of 0, 8, 16 or 24 selects blue, green, red or alpha in an ARGB word.
inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Interpolates each of the four bytes separately: across the top pair and across the bottom pair
// by fx, then between those two results by fy, both in 256ths. Example for one channel with l0 10,
// r0 20, l1 30, r1 40, fx 128 and fy 64: top 15, bottom 35, result 15 + (20 x 64 >> 8) = 20.
inline uint32_t Bilinear32(uint32_t l0, uint32_t r0, uint32_t l1, uint32_t r1, int32_t fx, int32_t fy)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t top = Lerp(int32_t(Channel(l0, shift)), int32_t(Channel(r0, shift)), fx);
        const int32_t bottom = Lerp(int32_t(Channel(l1, shift)), int32_t(Channel(r1, shift)), fx);
        out |= uint32_t(Lerp(top, bottom, fy) & 0xFF) << shift;
    }
    return out;
}

// The one-byte form of the same two-step blend, used for grey sources.
inline uint8_t Bilinear8(uint8_t l0, uint8_t r0, uint8_t l1, uint8_t r1, int32_t fx, int32_t fy)
{
    const int32_t top = Lerp(l0, r0, fx);
    const int32_t bottom = Lerp(l1, r1, fx);
    return uint8_t(Lerp(top, bottom, fy));
}

// The texel pair of a 16.16 position along an axis of the given extent.
struct Texels {
    // Index of the first texel, clamped into the extent.
    int32_t a = 0;
    // Index of the second texel; equal to a at the edges, where the blend then returns that texel
    // whatever the weight.
    int32_t b = 0;
    // Weight of b in 256ths: the top eight bits of the position's fraction.
    int32_t f = 0;
};

// Example: p 0x18000 (1.5) with extent 4 gives a 1, b 2 and f 128. Before the first texel both
// indices are 0, and from the last texel on both are extent - 1. f keeps the fraction bits in
// those cases, which cannot change the result because equal texels blend to themselves.
inline Texels PickTexels(int64_t p, int32_t extent)
{
    Texels t;
    t.f = int32_t((p >> 8) & 0xFF);
    const int64_t i = p >> 16;
    if (p < 0) {
        t.a = t.b = 0;
    } else if (i >= extent - 1) {
        t.a = t.b = extent - 1;
    } else {
        t.a = int32_t(i);
        t.b = int32_t(i) + 1;
    }
    return t;
}

// An ARGB pixel spread to four 16-bit fields (blue, red, green, alpha from the low end), so that the
// weighted sums of all four channels take two multiplications and never carry into each other.
constexpr uint64_t kFieldMask = 0x00FF00FF00FF00FFull;
// Example: 0xAARRGGBB becomes alpha at bit 48, green at 32, red at 16 and blue at 0, each with a
// zero byte above it.
inline uint64_t Spread(uint32_t p) { return (uint64_t(p & 0xFF00FF00u) << 24) | (p & 0x00FF00FFu); }
// Reverses Spread; every field must already be below 256, which the mask in LerpFields ensures.
inline uint32_t Gather(uint64_t v) { return uint32_t(v >> 24 & 0xFF00FF00u) | uint32_t(v & 0x00FF00FFu); }

// a + floor((b - a) x f / 256) per field equals floor((a x (256 - f) + b x f) / 256): the sum is
// at most 255 x 256, so it stays inside its field.
inline uint64_t LerpFields(uint64_t a, uint64_t b, uint32_t f) { return ((a * (256 - f) + b * f) >> 8) & kFieldMask; }

// One source row interpolated horizontally at every destination column, spread to 16-bit fields.
void LerpRow(uint64_t* out, const uint32_t* row, const int32_t* xa, const int32_t* xb, const int32_t* xf, int32_t w)
{
    // The per-column tables are built once for the whole scale, so every source row reuses the
    // same column lookup.
    for (int32_t k = 0; k < w; ++k) out[k] = LerpFields(Spread(row[xa[k]]), Spread(row[xb[k]]), uint32_t(xf[k]));
}

void LerpRows(uint32_t* out, const uint64_t* top, const uint64_t* bottom, uint32_t fy, int32_t w)
{
    // Blends two rows made by LerpRow by the one vertical weight fy and packs each result back
    // into an ARGB word.
    for (int32_t k = 0; k < w; ++k) out[k] = Gather(LerpFields(top[k], bottom[k], fy));
}

#ifdef TZ_AVX2_PATHS
// The same two passes eight columns at a time in 16-bit lanes (a x (256 - f) + b x f stays below
// 2^16 there too). An interpolated row keeps the lanes as the byte unpacking leaves them, two
// vectors per eight columns, which the vertical pass packs back in order. The column tables are
// padded to a multiple of eight with the first column.
TZ_TARGET_AVX2 inline void SpreadFraction(__m256i f, __m256i& lo, __m256i& hi)
{
    // The shuffles copy each column's fraction into the 16-bit lanes of its pixel, in the order
    // that the byte unpacks below leave the pixels.
    const __m256i spreadLo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1,
                                              0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    const __m256i spreadHi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8,
                                              -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    lo = _mm256_shuffle_epi8(f, spreadLo);
    hi = _mm256_shuffle_epi8(f, spreadHi);
}

TZ_TARGET_AVX2 inline __m256i Lerp16(__m256i a, __m256i b, __m256i f)
{
    // With g = 256 - f, each lane computes (a x g + b x f) >> 8, the same sum as LerpFields.
    const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

TZ_TARGET_AVX2 void LerpRowAvx2(uint64_t* out, const uint32_t* row, const int32_t* xa, const int32_t* xb,
                                const int32_t* xf, int32_t w8)
{
    const __m256i zero = _mm256_setzero_si256();
    // The gather takes element indices with scale 4, so the row is addressed as 32-bit words from
    // its start.
    const int* base = reinterpret_cast<const int*>(row);
    for (int32_t k = 0; k < w8; k += 8) {
        // Gathers alone leave the row to be fetched from memory line by line as they reach it.
        _mm_prefetch(reinterpret_cast<const char*>(row + xa[k]) + 1024, _MM_HINT_T0);
        // Eight left and eight right texels per group; xa, xb and xf are read in whole groups of
        // eight, which is why the tables are padded to w8.
        const __m256i l = _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xa + k)), 4);
        const __m256i r = _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xb + k)), 4);
        __m256i fl, fh;
        SpreadFraction(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(xf + k)), fl, fh);
        // Each group of eight columns fills eight 64-bit words of out, so a row buffer of w8 words
        // holds either layout.
        __m256i* o = reinterpret_cast<__m256i*>(out + k);
        _mm256_storeu_si256(o, Lerp16(_mm256_unpacklo_epi8(l, zero), _mm256_unpacklo_epi8(r, zero), fl));
        _mm256_storeu_si256(o + 1, Lerp16(_mm256_unpackhi_epi8(l, zero), _mm256_unpackhi_epi8(r, zero), fh));
    }
}

TZ_TARGET_AVX2 void LerpRowsAvx2(uint32_t* out, const uint64_t* top, const uint64_t* bottom, uint32_t fy, int32_t w)
{
    // One vertical weight for the whole row.
    const __m256i f = _mm256_set1_epi16(int16_t(fy));
    for (int32_t k = 0; k < w; k += 8) {
        const __m256i* t = reinterpret_cast<const __m256i*>(top + k);
        const __m256i* b = reinterpret_cast<const __m256i*>(bottom + k);
        // Packing with unsigned saturation inverts the unpacking done in LerpRowAvx2, returning
        // the bytes to column order.
        const __m256i v = _mm256_packus_epi16(Lerp16(_mm256_loadu_si256(t), _mm256_loadu_si256(b), f),
                                              Lerp16(_mm256_loadu_si256(t + 1), _mm256_loadu_si256(b + 1), f));
        // The last group may be short: it is packed whole into a local buffer, and only the w - k
        // remaining pixels are copied out, so nothing past the row is written.
        if (k + 8 <= w) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), v);
        } else {
            alignas(32) uint32_t last[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(last), v);
            std::memcpy(out + k, last, size_t(w - k) * sizeof(uint32_t));
        }
    }
}
#endif

// The two passes at the chosen level; the vector ones read the column tables in whole groups of eight.
void LerpRowBy(bool avx2, uint64_t* out, const uint32_t* row, const int32_t* xa, const int32_t* xb, const int32_t* xf,
               int32_t w)
{
#ifdef TZ_AVX2_PATHS
    // The width is rounded up to whole groups. The matching LerpRowsBy call must run at the same
    // level, because the two passes share the intermediate layout and the scalar and vector
    // layouts differ.
    if (avx2) return LerpRowAvx2(out, row, xa, xb, xf, (w + 7) & ~7);
#endif
    LerpRow(out, row, xa, xb, xf, w);
}

void LerpRowsBy(bool avx2, uint32_t* out, const uint64_t* top, const uint64_t* bottom, uint32_t fy, int32_t w)
{
#ifdef TZ_AVX2_PATHS
    // Reads the intermediate rows in whole groups too, but writes only w pixels.
    if (avx2) return LerpRowsAvx2(out, top, bottom, fy, w);
#endif
    LerpRows(out, top, bottom, fy, w);
}

// Two colour channels per word: the sum of four pixels' fields stays below 2^10.
inline uint32_t HalveBlock(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    constexpr uint32_t m = 0x00FF00FFu;
    // Blue sums in the low half and red sums in the high half. Example with blue values 1, 2, 3
    // and 4: the low field sums to 10, and 10 >> 2 = 2, rounded down.
    const uint32_t rb = (a & m) + (b & m) + (c & m) + (d & m);
    const uint32_t ag = (a >> 8 & m) + (b >> 8 & m) + (c >> 8 & m) + (d >> 8 & m);
    // rb >> 2 divides both fields, and the mask drops the bits shifted down from red into blue; ag
    // << 6 is the same division by four moved up eight bits, so alpha and green land back in their
    // own bytes.
    return (rb >> 2 & m) | (ag << 6 & ~m);
}

#ifdef TZ_AVX2_PATHS
// Eight blocks at a time: the two rows are added in 16-bit lanes, then each pixel to its right
// neighbour by pairing the 64-bit halves.
TZ_TARGET_AVX2 inline __m256i FourBlocks(const uint32_t* a, const uint32_t* b)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero));
    const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi)), 2);
}

TZ_TARGET_AVX2 int32_t HalveRowsAvx2(uint32_t* out, const uint32_t* s0, const uint32_t* s1, int32_t w)
{
    int32_t k = 0;
    for (; k + 8 <= w; k += 8) {
        const __m256i first = FourBlocks(s0 + 2 * k, s1 + 2 * k);
        const __m256i second = FourBlocks(s0 + 2 * k + 8, s1 + 2 * k + 8);
        // The pack works inside each 128-bit half, so the 64-bit quarters are reordered to put the
        // eight results in column order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), packed);
    }
    // Returns how many output pixels were done; HalveRows finishes the rest pixel by pixel.
    return k;
}
#endif

// Row i of a reduction to exactly half from source rows 2i and 2i + 1.
void HalveRows(uint32_t* out, const uint32_t* s0, const uint32_t* s1, int32_t w)
{
    int32_t k = 0;
#ifdef TZ_AVX2_PATHS
    // The vector path is chosen at run time; rows shorter than eight pixels, and every tail, go
    // through the scalar loop.
    if (gSimdLevel() >= kSimdAvx2) k = HalveRowsAvx2(out, s0, s1, w);
#endif
    // Pixel k averages the 2 x 2 block at source columns 2k and 2k + 1, rounded down.
    for (; k < w; ++k) out[k] = HalveBlock(s0[2 * k], s0[2 * k + 1], s1[2 * k], s1[2 * k + 1]);
}

// Whether a compressed image's pixels live in its run-length copy.
template <class Plane>
Plane* PlaneOf(CRLEImageT<Plane>* image)
{
    // Null for an image that is not compressed, so callers that need the run-length copy refuse
    // such an image.
    return image && image->IsCompressed() ? image->rle : nullptr;
}

// Copies what the run-length copy holds into dst, whose pixels must be of the copy's size: a larger
// destination keeps its other pixels.
template <class Plane>
int32_t CopyPlaneToNav(CImNavBase* dst, CRLEImageT<Plane>* src)
{
    // The source image must exist, be allocated and be compressed; an empty destination succeeds
    // only after those checks.
    if (!Usable(dst) || !src || !src->allocated) return kResultBadParameter;
    Plane* plane = PlaneOf(src);
    if (!plane) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    using Element = std::remove_pointer_t<decltype(plane->data)>;
    // Rows are decoded straight into the destination's memory, so its pixel size must equal the
    // plane's element size.
    if (dst->bytesPerPixel != int32_t(sizeof(Element))) return kResultBadParameter;
    // Only the overlap of the two sizes is read, so a smaller destination receives just the
    // top-left part of the plane.
    const int32_t w = dst->width < plane->width ? dst->width : plane->width;
    const int32_t h = dst->height < plane->height ? dst->height : plane->height;
    for (int32_t y = 0; y < h; ++y) {
        // Every row begins with a seek to its first pixel, so a ReadRow never depends on where the
        // previous row stopped.
        plane->Seek(0, y);
        plane->ReadRow(reinterpret_cast<Element*>(dst->RowBytes(y)), w);
    }
    return kResultSuccess;
}

} // namespace

// Copies equal-sized rectangles of one pixel size row by row, top to bottom. memmove keeps a row
// correct when its source and destination overlap, but rows of one image that overlap vertically
// need the order chosen in gCopyNav. A destination whose image is compressed is refused.
int32_t gCopyNavRows(CImNavBase* dst, CImNavBase* src)
{
    if (!Usable(dst) || !Usable(src)) return kResultBadParameter;
    if (dst->image && dst->image->IsCompressed()) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    if (dst->width != src->width || dst->height != src->height) return kResultBadParameter;
    // No conversion here: rows of another pixel size would run past the destination's rows.
    if (dst->bytesPerPixel != src->bytesPerPixel) return kResultBadParameter;
    // Row length in bytes, from the width and the pixel size that both sides share.
    const size_t bytes = size_t(dst->width) * size_t(src->bytesPerPixel);
    for (int32_t y = 0; y < dst->height; ++y) std::memmove(dst->RowBytes(y), src->RowBytes(y), bytes);
    return kResultSuccess;
}

int32_t gCopyNav(CImNavBase* dst, CImNavBase* src)
{
    if (!Usable(dst) || !Usable(src)) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    // Within one image, a destination at or below the source's top could overwrite rows not yet
    // read, so the order is chosen here. A destination above the source falls through to
    // gCopyNavRows, whose top-to-bottom order suits a move upwards.
    if (dst->image == src->image && dst->clip.top >= src->clip.top) {
        if (dst->width != src->width || dst->height != src->height) return kResultBadParameter;
        if (dst->bytesPerPixel != src->bytesPerPixel) return kResultBadParameter;
        const size_t bytes = size_t(dst->width) * size_t(src->bytesPerPixel);
        if (dst->clip.top > src->clip.top) {
            // Moving down inside one image: last row first, so no row is read after it was written.
            for (int32_t y = dst->height - 1; y >= 0; --y) std::memmove(dst->RowBytes(y), src->RowBytes(y), bytes);
        } else {
            // Same top: each row only moves sideways within itself, which memmove handles.
            for (int32_t y = 0; y < dst->height; ++y) std::memmove(dst->RowBytes(y), src->RowBytes(y), bytes);
        }
        return kResultSuccess;
    }
    // Different images, or a destination above the source in the same image.
    return gCopyNavRows(dst, src);
}

namespace {
// Pixel by pixel between equal-sized rectangles; each side's pixel size decides how it is read and
// written (a navigator's class does not fix the depth of its image).
int32_t ConvertNav(CImNavBase* dst, CImNavBase* src)
{
    if (!Usable(dst) || !Usable(src)) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    if (dst->width != src->width || dst->height != src->height) return kResultBadParameter;
    const int32_t sb = src->bytesPerPixel, db = dst->bytesPerPixel;
    for (int32_t y = 0; y < dst->height; ++y) {
        const uint8_t* s = src->RowBytes(y);
        uint8_t* d = dst->RowBytes(y);
        // Every pixel passes through ARGB on its way, whatever the sizes of the two sides.
        for (int32_t x = 0; x < dst->width; ++x) gPutARGB(db, d, x, gGetARGB(sb, s, x));
    }
    return kResultSuccess;
}
} // namespace

// Both conversion directions share ConvertNav; the navigator classes fix only the parameter types.
int32_t gGreyNavToARGB(CImNav* dst, CImNav8* src) { return ConvertNav(dst, src); }

int32_t gARGBNavToGrey(CImNav8* dst, CImNav* src) { return ConvertNav(dst, src); }

// Resamples src into dst bilinearly, or hands off to gBoxScaleNav when boxWhenHalving is set and
// both axes shrink by two or more. Columns are looked up once into tables. Each destination row
// then blends two source rows; ARGB source rows are first interpolated across and cached, while
// grey sources are sampled byte by byte. dst's pixel size decides whether ARGB or grey is written.
int32_t gScaleNav(CImNav* dst, CImNavBase* src, bool boxWhenHalving)
{
    if (!Usable(dst) || !Usable(src)) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    const int32_t W = src->width;
    const int32_t H = src->height;
    if (W >= 32767 || H >= 32767) return kResultBadParameter;
    // An empty source leaves dst untouched and still reports success.
    if (W <= 0 || H <= 0) return kResultSuccess;
    const int32_t w = dst->width;
    const int32_t h = dst->height;
    // Steps and starts are 16.16 source positions, so a step of 0x20000 means two source pixels
    // per destination pixel.
    const int64_t stepX = gScaleStep(W, w);
    const int64_t stepY = gScaleStep(H, h);
    if (boxWhenHalving && stepX >= 0x20000 && stepY >= 0x20000) return gBoxScaleNav(dst, src);

    // Column tables padded to whole groups of eight for the vector passes.
    const int32_t w8 = (w + 7) & ~7;
    // Per destination column: the left texel, the right texel and the right texel's weight, as
    // PickTexels gives them.
    CScratch<int32_t> xa(w8, true), xb(w8, true), xf(w8, true);
    if (!xa.data || !xb.data || !xf.data) return kResultNoMemory;
    const int64_t startX = gScaleStart(stepX);
    for (int32_t k = 0; k < w; ++k) {
        const Texels t = PickTexels(startX + int64_t(k) * stepX, W);
        xa[k] = t.a;
        xb[k] = t.b;
        xf[k] = t.f;
    }
    const int64_t startY = gScaleStart(stepY);
    const int32_t sb = src->bytesPerPixel;
    const int32_t db = dst->bytesPerPixel;
    const bool avx2 = gSimdLevel() >= kSimdAvx2;
    // Two slots of w8 spread pixels for the cached rows. A grey source never uses them and gets a
    // one-word buffer.
    CScratch<uint64_t> lerped(sb == 4 ? 2 * int64_t(w8) : 1);
    // Staging row for ARGB results that are then turned into grey for a one-byte destination.
    CScratch<uint32_t> argb(sb == 4 && db != 4 ? w : 1);
    if (!lerped.data || !argb.data) return kResultNoMemory;
    // The source rows held in the two slots; -1 means the slot is empty.
    int32_t cachedRow[2] = {-1, -1};
    int32_t lastUsed = 0;
    // Each source row is interpolated across once and kept while following rows still use it.
    auto RowLerped = [&](int32_t y) -> uint64_t* {
        for (int32_t slot = 0; slot < 2; ++slot)
            if (cachedRow[slot] == y) {
                lastUsed = slot;
                return lerped.data + int64_t(slot) * w8;
            }
        // A miss overwrites the slot that was not used last. Each destination row asks for its top
        // row before its bottom row, so fetching the bottom never evicts the top just returned.
        // Example: after rows 3 and 4, a request for 4 and then 5 hits 4 and puts 5 where 3 was.
        const int32_t slot = 1 - lastUsed;
        uint64_t* line = lerped.data + int64_t(slot) * w8;
        // Read as 32-bit words; RowLerped is called only for four-byte sources.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src->RowBytes(y));
        LerpRowBy(avx2, line, row, xa.data, xb.data, xf.data, w);
        cachedRow[slot] = y;
        lastUsed = slot;
        return line;
    };
    for (int32_t row = 0; row < h; ++row) {
        // Consecutive destination rows often map to the same pair of source rows, and the cache
        // then returns both without interpolating again.
        const Texels ty = PickTexels(startY + int64_t(row) * stepY, H);
        const int32_t fy = ty.f;
        uint8_t* out = dst->RowBytes(row);
        if (sb == 4) {
            const uint64_t* top = RowLerped(ty.a);
            const uint64_t* bottom = RowLerped(ty.b);
            uint32_t* o = db == 4 ? reinterpret_cast<uint32_t*>(out) : argb.data;
            LerpRowsBy(avx2, o, top, bottom, uint32_t(fy), w);
            // Each blended ARGB pixel is turned into one grey byte for a one-byte destination.
            if (db != 4)
                for (int32_t k = 0; k < w; ++k) out[k] = gPixelToGrey(o[k]);
        } else {
            const uint8_t* r0 = src->RowBytes(ty.a);
            const uint8_t* r1 = src->RowBytes(ty.b);
            for (int32_t k = 0; k < w; ++k) {
                uint8_t v;
                // Interior columns blend four grey texels; at the edges xa equals xb and only the
                // vertical blend remains.
                if (xa[k] != xb[k]) {
                    v = Bilinear8(r0[xa[k]], r0[xb[k]], r1[xa[k]], r1[xb[k]], xf[k], fy);
                } else {
                    const int32_t p = r0[xa[k]];
                    const int32_t q = r1[xa[k]];
                    v = uint8_t(p + (((q - p + 1) * fy) >> 8));
                }
                // Grey results go through gGreyToPixel so that gPutARGB can store them at either
                // pixel size.
                gPutARGB(db, out, k, gGreyToPixel(v));
            }
        }
    }
    return kResultSuccess;
}

namespace {

// floor(x / c) for a block sum x of at most 255 x c: (x x m) >> 32 with m = floor(2^32 / c) + 1
// overshoots x / c by less than x / 2^32, below 1 / c while 255 c^2 < 2^32, so the floor is exact;
// larger blocks divide.
class BlockDivider {
public:
    // The multiplier is used for block counts below 4096, where the bound above holds; larger
    // counts keep m at 0 and divide. Example: c 3 gives m 1431655766, and 9 x m >> 32 = 3.
    explicit BlockDivider(uint64_t c) : count(c), m(c > 0 && c < 4096 ? (uint64_t(1) << 32) / c + 1 : 0) {}
    uint32_t operator()(uint64_t x) const { return m ? uint32_t((x * m) >> 32) : uint32_t(x / count); }

private:
    uint64_t count = 1;
    uint64_t m = 0;
};

// Box average over blocks of source pixels; rowSource(y, x0, n, out) delivers n source pixels of
// row y from column x0 as ARGB (grey sources as grey pixels), grey tells the source is one byte.
template <class RowSource>
int32_t BoxScale(CImNav* dst, int32_t W, int32_t H, bool grey, RowSource rowSource)
{
    const int32_t w = dst->width;
    const int32_t h = dst->height;
    const int64_t stepX = gScaleStep(W, w);
    const int64_t stepY = gScaleStep(H, h);
    CScratch<int32_t> cx(int64_t(w) + 1);
    CScratch<uint64_t> acc(int64_t(w) * 4);
    CScratch<uint32_t> line(W);
    if (!cx.data || !acc.data || !line.data) return kResultNoMemory;
    // cx[k] is the first source column of block k and cx[w] is the end of the last block, so block
    // k runs from cx[k] up to cx[k + 1]. Example: a step of 0x28000 (2.5) gives boundaries 0, 2,
    // 5, 7 and 10.
    for (int32_t k = 0; k <= w; ++k) cx[k] = int32_t((int64_t(k) * stepX) >> 16);
    const int32_t db = dst->bytesPerPixel;
    const int32_t first = cx[0];
    // Each row fetch covers only the columns the blocks use: span pixels starting at column first.
    const int32_t span = cx[w] - first;
    // The exact-half case for ARGB source and destination reads rows 2i and 2i + 1, 2w pixels
    // each, into two separate buffers, so a source that decodes into its buffer does not overwrite
    // the first row while fetching the second.
    if (stepX == 0x20000 && stepY == 0x20000 && !grey && db == 4) {
        // Exactly half: every block is 2 x 2, and its division by 4 a shift.
        CScratch<uint32_t> lower(W);
        if (!lower.data) return kResultNoMemory;
        for (int32_t i = 0; i < h; ++i) {
            const uint32_t* s0 = rowSource(2 * i, 0, 2 * w, line.data);
            const uint32_t* s1 = rowSource(2 * i + 1, 0, 2 * w, lower.data);
            HalveRows(dst->Row(i), s0, s1, w);
        }
        return kResultSuccess;
    }
    // Width of the narrowest block; it decides which of the two dividers below a block uses.
    int32_t narrowest = cx[1] - cx[0];
    for (int32_t k = 1; k < w; ++k)
        if (cx[k + 1] - cx[k] < narrowest) narrowest = cx[k + 1] - cx[k];
    for (int32_t i = 0; i < h; ++i) {
        const int32_t y0 = int32_t((int64_t(i) * stepY) >> 16);
        const int32_t y1 = int32_t((int64_t(i + 1) * stepY) >> 16);
        // A destination row whose block holds no source row, or a zero span, is skipped and keeps
        // its old pixels.
        if (y1 <= y0 || span <= 0) continue;
        // Sums are cleared for each destination row and collected over all its source rows, four
        // channels per block.
        std::memset(acc.data, 0, size_t(w) * 4 * sizeof(uint64_t));
        for (int32_t y = y0; y < y1; ++y) {
            const uint32_t* s = rowSource(y, first, span, line.data);
            for (int32_t k = 0; k < w; ++k) {
                uint64_t b = 0, g = 0, r = 0, a = 0;
                for (int32_t x = cx[k]; x < cx[k + 1]; ++x) {
                    // s begins at column first, hence the offset.
                    const uint32_t p = s[x - first];
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                    a += p >> 24;
                }
                acc[4 * k] += b;
                acc[4 * k + 1] += g;
                acc[4 * k + 2] += r;
                acc[4 * k + 3] += a;
            }
        }
        uint8_t* out = dst->RowBytes(i);
        // Block widths differ by at most one, so two dividers serve the whole row.
        const uint64_t rows = uint64_t(y1 - y0);
        // A grey destination from ARGB sums red, green and blue together, so its divider counts
        // three values per pixel and the result is their mean.
        const int32_t channels = grey || db == 4 ? 1 : 3;
        // Example: 3 source rows and blocks of 2 or 3 columns into ARGB give dividers of 6 and 9.
        const BlockDivider narrow(rows * uint64_t(narrowest) * channels), wide(rows * uint64_t(narrowest + 1) * channels);
        for (int32_t k = 0; k < w; ++k) {
            const int32_t cols = cx[k + 1] - cx[k];
            // A block without columns has nothing to average and keeps the old pixel.
            if (cols == 0) continue;
            const BlockDivider& divide = cols == narrowest ? narrow : wide;
            const uint64_t b = acc[4 * k], g = acc[4 * k + 1], r = acc[4 * k + 2], a = acc[4 * k + 3];
            // A grey source delivers its value in the lowest byte of each word, so b holds its
            // sum.
            if (grey) {
                gPutARGB(db, out, k, gGreyToPixel(uint8_t(divide(b))));
            } else if (db == 4) {
                reinterpret_cast<uint32_t*>(out)[k] = gMakePixel(divide(a), divide(r), divide(g), divide(b));
            } else {
                out[k] = uint8_t(divide(r + g + b));
            }
        }
    }
    return kResultSuccess;
}

} // namespace

// Box-averages any navigator. ARGB rows are handed out in place from column x0, while grey rows
// are widened into line as one value per word.
int32_t gBoxScaleNav(CImNav* dst, CImNavBase* src)
{
    if (!Usable(dst) || !Usable(src)) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    const int32_t sb = src->bytesPerPixel;
    return BoxScale(dst, src->width, src->height, sb != 4,
                    [&](int32_t y, int32_t x0, int32_t n, uint32_t* line) -> const uint32_t* {
                        const uint8_t* row = src->RowBytes(y);
                        if (sb == 4) return reinterpret_cast<const uint32_t*>(row) + x0;
                        for (int32_t x = 0; x < n; ++x) line[x] = row[x0 + x];
                        return line;
                    });
}

namespace {

// A pixel counts as clear only at alpha zero.
inline bool Clear(uint32_t p) { return (p >> 24) == 0; }
// Keeps a pixel's colour at alpha zero, so a clear texel that borrows a neighbour's colour stays
// transparent.
inline uint32_t TakeColour(uint32_t from) { return from & 0x00FFFFFFu; }

// Bilinear sample where transparent texels first borrow the colour of their neighbours, so that
// edges do not fade through the colour hidden in transparent pixels.
inline uint32_t MaskedBilinear(uint32_t l0, uint32_t r0, uint32_t l1, uint32_t r1, int32_t fx, int32_t fy)
{
    const bool cl0 = Clear(l0), cr0 = Clear(r0), cl1 = Clear(l1), cr1 = Clear(r1);
    // All four texels clear gives transparent black straight away.
    if (cl0 && cr0 && cl1 && cr1) return 0;
    // Each row pair is mended sideways first; a row with both texels clear then takes the
    // already-mended colours of the other row. Example: a clear l0 next to an opaque red r0
    // becomes red with alpha 0, so the top pair fades only in alpha.
    if (cl0 || cr0 || cl1 || cr1) {
        if (cl0 && !cr0) l0 = TakeColour(r0);
        else if (cr0 && !cl0) r0 = TakeColour(l0);
        if (cl1 && !cr1) l1 = TakeColour(r1);
        else if (cr1 && !cl1) r1 = TakeColour(l1);
        if (cl0 && cr0) {
            l0 = TakeColour(l1);
            r0 = TakeColour(r1);
        } else if (cl1 && cr1) {
            l1 = TakeColour(l0);
            r1 = TakeColour(r0);
        }
    }
    return Bilinear32(l0, r0, l1, r1, fx, fy);
}

} // namespace

// Makes the masked sample available outside this file.
uint32_t gMaskedBilinear(uint32_t l0, uint32_t r0, uint32_t l1, uint32_t r1, int32_t fx, int32_t fy)
{
    return MaskedBilinear(l0, r0, l1, r1, fx, fy);
}

// Scales ARGB to ARGB while keeping the colour of transparent pixels out of the result. When
// neither axis shrinks by two or more, each pixel is a masked bilinear sample. Otherwise each
// destination pixel averages its block of source pixels, with colours weighted by alpha.
int32_t gScaleNavMasked(CImNav* dst, CImNav* src)
{
    if (!Usable(dst) || !Usable(src)) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    if (dst->bytesPerPixel != 4 || src->bytesPerPixel != 4) return kResultBadParameter;
    const int32_t W = src->width;
    const int32_t H = src->height;
    if (W <= 0 || H <= 0) return kResultSuccess;
    const int32_t w = dst->width;
    const int32_t h = dst->height;
    const int64_t stepX = gScaleStep(W, w);
    const int64_t stepY = gScaleStep(H, h);
    // Both axes must step by less than two source pixels for the sampling path; one strong
    // reduction sends both axes to the block average.
    if (stepX < 0x20000 && stepY < 0x20000) {
        CScratch<int32_t> xa(w), xb(w), xf(w);
        if (!xa.data || !xb.data || !xf.data) return kResultNoMemory;
        const int64_t startX = gScaleStart(stepX);
        for (int32_t k = 0; k < w; ++k) {
            const int64_t p = startX + int64_t(k) * stepX;
            const Texels t = PickTexels(p, W);
            xa[k] = t.a;
            // Only the last column has a single texel; left of the first the pair is borrowed as usual.
            xb[k] = (p >= 0 && t.a == W - 1) ? -1 : t.b;
            xf[k] = t.f;
        }
        const int64_t startY = gScaleStart(stepY);
        for (int32_t row = 0; row < h; ++row) {
            const Texels ty = PickTexels(startY + int64_t(row) * stepY, H);
            const uint32_t* r0 = src->Row(ty.a);
            const uint32_t* r1 = src->Row(ty.b);
            uint32_t* o = dst->Row(row);
            for (int32_t k = 0; k < w; ++k) {
                const int32_t a = xa[k];
                // The last column has no right neighbour to mend, so it blends only vertically
                // with plain Bilinear32.
                if (xb[k] < 0) o[k] = Bilinear32(r0[a], r0[a], r1[a], r1[a], 0, ty.f);
                else o[k] = MaskedBilinear(r0[a], r0[xb[k]], r1[a], r1[xb[k]], xf[k], ty.f);
            }
        }
        return kResultSuccess;
    }
    // Reduction: area average weighted by alpha; every block holds at least one pixel.
    CScratch<int32_t> cx0(w), cx1(w);
    CScratch<uint64_t> acc(int64_t(w) * 4);
    if (!cx0.data || !cx1.data || !acc.data) return kResultNoMemory;
    for (int32_t k = 0; k < w; ++k) {
        const int32_t a = int32_t((int64_t(k) * stepX) >> 16);
        const int32_t b = int32_t((int64_t(k + 1) * stepX) >> 16);
        cx0[k] = a < W - 1 ? a : W - 1;
        // Blocks are clamped into the image and given at least one column, so an axis that
        // enlarges while the other shrinks repeats pixels instead of averaging nothing.
        cx1[k] = b > cx0[k] + 1 ? (b < W ? b : W) : cx0[k] + 1;
    }
    for (int32_t i = 0; i < h; ++i) {
        int32_t y0 = int32_t((int64_t(i) * stepY) >> 16);
        y0 = y0 < H - 1 ? y0 : H - 1;
        int32_t y1 = int32_t((int64_t(i + 1) * stepY) >> 16);
        // Rows are clamped the same way.
        y1 = y1 > y0 + 1 ? (y1 < H ? y1 : H) : y0 + 1;
        std::memset(acc.data, 0, size_t(w) * 4 * sizeof(uint64_t));
        for (int32_t y = y0; y < y1; ++y) {
            const uint32_t* s = src->Row(y);
            for (int32_t k = 0; k < w; ++k) {
                uint64_t sa = 0, sr = 0, sg = 0, sbl = 0;
                for (int32_t x = cx0[k]; x < cx1[k]; ++x) {
                    const uint32_t p = s[x];
                    const uint32_t al = p >> 24;
                    sa += al;
                    // Colours are summed weighted by alpha, so transparent pixels add nothing to
                    // the colour.
                    sr += ((p >> 16) & 0xFF) * al;
                    sg += ((p >> 8) & 0xFF) * al;
                    sbl += (p & 0xFF) * al;
                }
                acc[4 * k] += sa;
                acc[4 * k + 1] += sr;
                acc[4 * k + 2] += sg;
                acc[4 * k + 3] += sbl;
            }
        }
        uint32_t* o = dst->Row(i);
        for (int32_t k = 0; k < w; ++k) {
            const uint64_t sa = acc[4 * k];
            // A block with no alpha at all becomes transparent black, which also keeps the colour
            // division from dividing by zero.
            if (sa == 0) {
                o[k] = 0;
                continue;
            }
            // Alpha is averaged over every pixel of the block, colour over the alpha. Example:
            // opaque white beside clear black gives alpha 255 / 2 = 127 and colour 255 x 255 / 255
            // = 255, white.
            const uint64_t count = uint64_t(y1 - y0) * uint64_t(cx1[k] - cx0[k]);
            o[k] = gMakePixel(uint32_t(sa / count), uint32_t(acc[4 * k + 1] / sa), uint32_t(acc[4 * k + 2] / sa),
                              uint32_t(acc[4 * k + 3] / sa));
        }
    }
    return kResultSuccess;
}

// Box-averages a compressed image straight from its run-length copy. Each requested row segment is
// found with a seek and decoded into line, so the whole image is never decompressed.
int32_t gBoxScaleRLE(CImNav* dst, CImage* src)
{
    if (!Usable(dst) || !src || !src->allocated) return kResultBadParameter;
    CRLE* plane = PlaneOf(src);
    if (!plane) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    return BoxScale(dst, plane->width, plane->height, false,
                    [&](int32_t y, int32_t x0, int32_t n, uint32_t* line) -> const uint32_t* {
                        plane->Seek(x0, y);
                        plane->ReadRow(line, n);
                        return line;
                    });
}

// Bilinear scaling from a compressed image through CRLESampler. The sampler is positioned once per
// destination row on source rows y >> 16 and the one after, then sampled per column with the
// integer column and its eight-bit fraction. With boxWhenHalving set and both axes shrinking by
// two or more, gBoxScaleRLE does the work instead.
int32_t gScaleNavFromImage(CImNav* dst, CImage* src, bool boxWhenHalving)
{
    if (!Usable(dst) || !src || !src->allocated) return kResultBadParameter;
    CRLE* plane = PlaneOf(src);
    if (!plane) return kResultBadParameter;
    if (Empty(dst)) return kResultSuccess;
    const int32_t W = plane->width;
    const int32_t H = plane->height;
    if (W <= 0 || H <= 0) return kResultSuccess;
    const int32_t w = dst->width;
    const int32_t h = dst->height;
    const int64_t stepX = gScaleStep(W, w);
    const int64_t stepY = gScaleStep(H, h);
    if (boxWhenHalving && stepX >= 0x20000 && stepY >= 0x20000) return gBoxScaleRLE(dst, src);
    const int64_t startX = gScaleStart(stepX);
    const int64_t startY = gScaleStart(stepY);
    const int32_t db = dst->bytesPerPixel;
    CRLESampler sampler(plane);
    for (int32_t row = 0; row < h; ++row) {
        const int64_t y = startY + int64_t(row) * stepY;
        const int32_t fy = int32_t((y >> 8) & 0xFF);
        sampler.Position(-1, int32_t(y >> 16), int32_t(y >> 16) + 1);
        uint8_t* out = dst->RowBytes(row);
        for (int32_t k = 0; k < w; ++k) {
            const int64_t x = startX + int64_t(k) * stepX;
            gPutARGB(db, out, k, sampler.Sample(int32_t(x >> 16), int32_t((x >> 8) & 0xFF), fy));
        }
    }
    return kResultSuccess;
}

// Takes 32-bit images only, by the parameter type; gCopyImage calls CopyPlaneToNav directly for
// grey images.
int32_t gCopyRLEToNav(CImNavBase* dst, CImage* src) { return CopyPlaneToNav(dst, src); }

// Fills dst by repeating src, wrapping the source column and row counters at W and H. anchor picks
// the starting source pixel: 1 offsets columns, 2 offsets rows, 3 offsets both, and 4 offsets both
// by half the remainder. Example: W 10 and w 25 with anchor 1 start at column 10 - 5 - 1 = 4.
int32_t gTileNav(CImNavBase* dst, CImNavBase* src, int32_t anchor)
{
    if (!Usable(dst) || !Usable(src)) return kResultBadParameter;
    // An empty source has nothing to repeat, so the call returns before any modulo by its size.
    if (Empty(dst) || Empty(src)) return kResultSuccess;
    const int32_t W = src->width, H = src->height, w = dst->width, h = dst->height;
    int32_t sx = 0, sy = 0;
    switch (anchor) {
    case 1: sx = W - (w % W) - 1; break;
    case 2: sy = H - (h % H) - 1; break;
    case 3:
        sx = W - (w % W) - 1;
        sy = H - (h % H) - 1;
        break;
    case 4:
        sx = W - (w % W) / 2 - 1;
        sy = H - (h % H) / 2 - 1;
        break;
    default: break; // 0 and anything unknown: top-left
    }
    const int32_t sb = src->bytesPerPixel, db = dst->bytesPerPixel;
    int32_t ry = sy;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src->RowBytes(ry);
        uint8_t* d = dst->RowBytes(y);
        int32_t rx = sx;
        // Equal pixel sizes copy words or bytes directly; mixed sizes convert through ARGB.
        if (sb == 4 && db == 4) {
            const uint32_t* s32 = reinterpret_cast<const uint32_t*>(s);
            uint32_t* d32 = reinterpret_cast<uint32_t*>(d);
            for (int32_t x = 0; x < w; ++x) {
                d32[x] = s32[rx];
                if (++rx == W) rx = 0;
            }
        } else if (sb != 4 && db != 4) {
            for (int32_t x = 0; x < w; ++x) {
                d[x] = s[rx];
                if (++rx == W) rx = 0;
            }
        } else {
            for (int32_t x = 0; x < w; ++x) {
                gPutARGB(db, d, x, gGetARGB(sb, s, rx));
                if (++rx == W) rx = 0;
            }
        }
        if (++ry == H) ry = 0;
    }
    return kResultSuccess;
}

// Copies the overlapping top-left area of src into dst. A compressed destination is decompressed
// first and compressed again only after a successful copy. A compressed source is read from its
// run-length copy according to its pixel depth; an uncompressed one is read through a navigator.
int32_t gCopyImage(CImageBase* dst, CImageBase* src)
{
    if (!dst || !src) return kResultBadParameter;
    const bool recompress = dst->IsCompressed() != 0;
    if (recompress) {
        const int32_t result = dst->Decompress();
        if (result != kResultSuccess) return result;
    }
    const gCRect area{0, 0, dst->width < src->width ? dst->width : src->width,
                      dst->height < src->height ? dst->height : src->height};
    int32_t result;
    {
        CImNavBase dn(dst, &area);
        if (!dn.locked) return kResultNoMemory;
        if (src->IsCompressed()) {
            // dynamic_cast picks the plane type; a compressed source of neither class is refused.
            if (CImage* s32 = dynamic_cast<CImage*>(src)) result = gCopyRLEToNav(&dn, s32);
            else if (CImage8* s8 = dynamic_cast<CImage8*>(src)) result = CopyPlaneToNav(&dn, s8);
            else result = kResultBadParameter;
        } else {
            CImNavBase sn(src, &area);
            if (!sn.locked) return kResultNoMemory;
            result = gCopyNav(&dn, &sn);
        }
    }
    if (result != kResultSuccess) return result;
    return recompress ? dst->Compress() : kResultSuccess;
}

// Scales src to fill dst, with the same decompress and recompress around the work as gCopyImage;
// the navigators cover the whole images, with no clip rectangle.
int32_t gScaleImage(CImageBase* dst, CImage* src, bool boxWhenHalving)
{
    if (!dst || !src) return kResultBadParameter;
    const bool recompress = dst->IsCompressed() != 0;
    if (recompress) {
        const int32_t result = dst->Decompress();
        if (result != kResultSuccess) return result;
    }
    int32_t result;
    {
        CImNav dn(dst, nullptr);
        if (!dn.locked) return kResultNoMemory;
        if (src->IsCompressed()) {
            result = gScaleNavFromImage(&dn, src, boxWhenHalving);
        } else {
            CImNav sn(src, nullptr);
            if (!sn.locked) return kResultNoMemory;
            result = gScaleNav(&dn, &sn, boxWhenHalving);
        }
    }
    if (result != kResultSuccess) return result;
    return recompress ? dst->Compress() : kResultSuccess;
}

int32_t gTileImage(CImageBase* dst, CImageBase* src, int32_t anchor)
{
    if (!dst || !src) return kResultBadParameter;
    // Navigators over the whole of both images.
    CImNavBase sn(src, nullptr);
    CImNavBase dn(dst, nullptr);
    if (!sn.locked || !dn.locked) return kResultNoMemory;
    return gTileNav(&dn, &sn, anchor);
}
