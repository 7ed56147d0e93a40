/*
 * Compresses 8-bit and 32-bit pixel planes into run-length blocks and reads them back for
 * sampling. Encoding first estimates the packed size and keeps the values raw unless that estimate
 * is under 80% of the pixel count. A packed block starts with one offset per row, followed by
 * packets whose header holds a count, with a literal flag in its top bit. Seek and Read walk a
 * block with a cursor, which the samplers save and restore for two rows at once to interpolate
 * bilinearly.
 */
#include "framework/imaging/CRLE.h"

#include <cmath>
#include <cstring>

#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"

int64_t gRLEEncodeThreshold(int32_t w, int32_t h)
{
    // The limit is 80% of the pixel count, rounded to nearest: 100 x 100 gives 8000.
    return int64_t(std::nearbyint(float(int64_t(w) * h) * 0.8f));
}

namespace {

// How each plane lays out its packets.
template <class T>
struct Packing;

template <>
struct Packing<unsigned char> {
    // A byte header keeps its count in the low seven bits under the literal flag 0x80, so packets
    // stop at 126 values.
    static constexpr int32_t kMaxPacket = 126;
    static constexpr int64_t kTablePerRow = 4; // a row offset is four bytes, low byte first
    static bool Same(uint8_t a, uint8_t b) { return a == b; }
    static unsigned char Header(int32_t n, bool literal) { return uint8_t(literal ? n | 0x80 : n); }
    // Offsets count bytes from the start of the block, the table included.
    static void PutOffset(unsigned char* block, int32_t y, uint32_t offset)
    {
        unsigned char* t = block + 4 * int64_t(y);
        t[0] = uint8_t(offset);
        t[1] = uint8_t(offset >> 8);
        t[2] = uint8_t(offset >> 16);
        t[3] = uint8_t(offset >> 24);
    }
    static uint32_t OffsetAt(const unsigned char* block, int32_t y)
    {
        const unsigned char* t = block + 4 * int64_t(y);
        return uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    }
};

template <>
struct Packing<CPixel> {
    static constexpr int32_t kMaxPacket = 0; // no limit
    static constexpr int64_t kTablePerRow = 1;
    // Two pixels share a run when they are equal or both fully transparent.
    static bool Same(CPixel a, CPixel b) { return a == b || ((a | b) & 0xFF000000u) == 0; }
    // A pixel header has 31 count bits. A run stores the value of its first pixel, so transparent
    // pixels of different colour come back with that first pixel's colour.
    static CPixel Header(int32_t n, bool literal) { return CPixel(n) | (literal ? 0x80000000u : 0u); }
    // Each row offset takes one pixel-sized element, counted in pixels from the block's start.
    static void PutOffset(CPixel* block, int32_t y, uint32_t offset) { block[y] = offset; }
    static uint32_t OffsetAt(const CPixel* block, int32_t y) { return block[y]; }
};

// Splits one row into packets: emit(isRun, first, count). maxN limits a packet (0: no limit).
template <class T, class Same, class Emit>
inline void PlanRow(const T* v, int32_t w, int32_t maxN, Same same, Emit emit)
{
    // Example: 5 5 5 7 8 gives a run of three 5s, then a literal of 7 and 8; a lone last value is
    // always a one-value literal.
    int32_t i = 0;
    while (i < w) {
        if (i != w - 1) {
            int32_t n = 1;
            while (i + n < w && (maxN == 0 || n < maxN) && same(v[i + n], v[i])) ++n;
            if (n > 1) {
                emit(true, i, n);
                i += n;
                continue;
            }
        }
        // The literal grows while each value differs from the next, and ends with the value that
        // equals its successor or after maxN values.
        int32_t j = i;
        int32_t n = 1;
        while (j < w - 1 && (maxN == 0 || n < maxN)) {
            if (same(v[j], v[j + 1])) break;
            ++j;
            ++n;
        }
        emit(false, i, n);
        i += n;
    }
}

template <class T>
int64_t RowCost(const T* v, int32_t w)
{
    int64_t s = 0;
    PlanRow(v, w, Packing<T>::kMaxPacket, Packing<T>::Same,
            [&](bool run, int32_t, int32_t n) { s += run ? 2 : int64_t(n) + 1; });
    return s;
}

// A row buffer from the allocation hooks, for the channel forms.
struct RowScratch {
    // At least one byte is asked for, so a zero width never requests zero bytes; data is null when
    // the allocation fails.
    explicit RowScratch(int32_t n) : data(static_cast<uint8_t*>(gAlloc(size_t(n > 0 ? n : 1)))) {}
    ~RowScratch()
    {
        if (data) gFree(data);
    }
    RowScratch(const RowScratch&) = delete;
    RowScratch& operator=(const RowScratch&) = delete;
    uint8_t* data;
};

void ExtractChannel(const CImNav& nav, int32_t y, bool alpha, uint8_t* out)
{
    const uint32_t* row = nav.Row(y);
    // Only alpha (the top byte) or green (bits 8 to 15) can be taken.
    const int shift = alpha ? 24 : 8;
    for (int32_t x = 0; x < nav.width; ++x) out[x] = uint8_t(row[x] >> shift);
}

// The rows of one channel of a 32-bit image, each extracted into the scratch row when asked for.
auto ChannelRows(const CImNav& nav, bool alpha, RowScratch& scratch)
{
    // Every call overwrites the one scratch row, so a returned row is valid only until the next
    // call; the estimate and the encoder finish each row before asking for the next.
    return [&nav, alpha, &scratch](int32_t y) {
        ExtractChannel(nav, y, alpha, scratch.data);
        return static_cast<const uint8_t*>(scratch.data);
    };
}

// Shared estimate: P when a side is 8 or less or encoding does not pay, else S + 1 (S counts the
// row table and the packets).
template <class T, class RowAt>
int64_t EstimatePlane(int32_t w, int32_t h, RowAt rowAt)
{
    const int64_t p = int64_t(w) * h;
    // Small images are never packed: returning P puts them at or above the threshold.
    if (w <= 8 || h <= 8) return p;
    int64_t s = Packing<T>::kTablePerRow * int64_t(h);
    for (int32_t y = 0; y < h; ++y) {
        s += RowCost<T>(rowAt(y), w);
        // Once the count comes within 10 of P, the estimate gives up with P, which keeps the plane
        // raw. Example: 100 x 100 bytes of one value cost 400 table bytes plus 2 per row, 600 in
        // all, giving 601.
        if (s >= p - 10) return p;
    }
    return s + 1;
}

// Writes the row table and the packets of w x h values into a block of size elements.
template <class T, class RowAt>
int32_t EncodePacketsInto(T* block, int64_t size, int32_t w, int32_t h, RowAt rowAt)
{
    using P = Packing<T>;
    // Packets start right after the row table, which must fit the block.
    int64_t at = P::kTablePerRow * int64_t(h);
    if (at > size) return kResultBadParameter;
    for (int32_t y = 0; y < h; ++y) {
        const T* v = rowAt(y);
        // The offset is taken before the row's packets, so it points at the row's first header.
        P::PutOffset(block, y, uint32_t(at));
        bool fits = true;
        PlanRow(v, w, P::kMaxPacket, P::Same, [&](bool run, int32_t first, int32_t n) {
            if (!fits) return;
            const int64_t need = run ? 2 : int64_t(n) + 1;
            // The block was sized from the estimate; a packet that would overrun it stops the row,
            // and the encode fails with 6.
            if (at + need > size) {
                fits = false;
                return;
            }
            block[at] = P::Header(n, !run);
            if (run)
                block[at + 1] = v[first];
            else
                std::memcpy(block + at + 1, v + first, size_t(n) * sizeof(T));
            at += need;
        });
        if (!fits) return kResultBadParameter;
    }
    return kResultSuccess;
}

// Sizes the plane for w x h raw values, cleared, with the cursor reset.
template <class Plane>
int32_t SetRawSizeOf(Plane& p, int32_t w, int32_t h)
{
    if (w < 0 || h < 0) return kResultBadParameter;
    const int64_t n = int64_t(w) * h;
    // The pixel count must fit int32 and the plane's buffer must be obtained, else the result is
    // 5.
    if (n > INT32_MAX || !p.SetSize(int32_t(n), true)) return kResultNoMemory;
    p.width = w;
    p.height = h;
    p.compressed = 0;
    p.cursor = nullptr;
    p.literal = 0;
    p.remaining = 0;
    return kResultSuccess;
}

// Encodes w x h values whose estimate is e when that pays, else keeps them raw: copyRow(y, out)
// fills one raw row, encodePackets() writes the packets into a block of e elements.
template <class Plane, class CopyRow, class EncodePackets>
int32_t EncodeOrKeepRaw(Plane& p, int32_t w, int32_t h, int64_t e, CopyRow copyRow, EncodePackets encodePackets)
{
    // The read cursor is reset first, so no earlier Seek survives a new encode.
    p.cursor = nullptr;
    p.literal = 0;
    p.remaining = 0;
    // Example: 100 x 100 with an estimate of 601 is under 8000 and is packed into a block of 601
    // elements; an estimate of P is at or above the limit, so it stays raw.
    if (e >= gRLEEncodeThreshold(w, h)) {
        if (int32_t result = SetRawSizeOf(p, w, h)) return result;
        for (int32_t y = 0; y < h; ++y) copyRow(y, p.data + int64_t(y) * w);
        return kResultSuccess;
    }
    if (e > INT32_MAX || !p.SetSize(int32_t(e), true)) return kResultNoMemory;
    p.width = w;
    p.height = h;
    p.compressed = 0;
    if (int32_t result = encodePackets()) return result;
    // compressed is set only after every packet is written.
    p.compressed = 1;
    return kResultSuccess;
}

// Copies one row of a navigator as it is.
template <class Nav>
auto CopyNavRow(const Nav& nav)
{
    return [&nav](int32_t y, auto* out) { std::memcpy(out, nav.Row(y), size_t(nav.width) * sizeof(*out)); };
}

// Runs use(nav) over a navigator of the whole image: 6 without an image or with pixels of another
// size than bytes (the rows would be read past their end), 5 when it cannot be locked.
template <class Nav, class Use>
int32_t WithImageNav(CImageBase* image, int32_t bytes, Use use)
{
    if (!image) return kResultBadParameter;
    Nav nav(image, nullptr);
    if (!nav.locked) return kResultNoMemory;
    if (nav.bytesPerPixel != bytes) return kResultBadParameter;
    return use(nav);
}

// The estimate of a whole image: 0 without an image, width x height when it cannot be locked (or
// its pixels are not of the plane's size).
template <class Nav, class Plane>
int64_t EstimateImage(const Plane& plane, CImageBase* image, int32_t bytes)
{
    if (!image) return 0;
    Nav nav(image, nullptr);
    if (!nav.locked || nav.bytesPerPixel != bytes) return int64_t(image->width) * image->height;
    return plane.EstimateNav(nav);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CRLE8

int32_t CRLE8::SetRawSize(int32_t w, int32_t h) { return SetRawSizeOf(*this, w, h); }

int64_t CRLE8::EstimateNav(const CImNav8& nav) const
{
    return EstimatePlane<unsigned char>(nav.width, nav.height, [&](int32_t y) { return nav.Row(y); });
}

int64_t CRLE8::EstimateNavChannel(const CImNav& nav, bool alpha) const
{
    const int32_t w = nav.width;
    // Small images are settled before any scratch row is allocated. If the allocation fails, the
    // estimate is P, so encoding takes the raw path, which extracts straight into the plane and
    // needs no scratch.
    if (w <= 8 || nav.height <= 8) return int64_t(w) * nav.height;
    RowScratch scratch(w);
    if (!scratch.data) return int64_t(w) * nav.height;
    return EstimatePlane<unsigned char>(w, nav.height, ChannelRows(nav, alpha, scratch));
}

int64_t CRLE8::Estimate(CImageBase* image8) const { return EstimateImage<CImNav8>(*this, image8, 1); }

int32_t CRLE8::EncodePackets(const CImNav8& nav)
{
    return EncodePacketsInto(data, count, nav.width, nav.height, [&](int32_t y) { return nav.Row(y); });
}

int32_t CRLE8::EncodePacketsChannel(const CImNav& nav, bool alpha)
{
    // The encoder takes its own scratch row; without it the encode fails with 5.
    RowScratch scratch(nav.width);
    if (!scratch.data) return kResultNoMemory;
    return EncodePacketsInto(data, count, nav.width, nav.height, ChannelRows(nav, alpha, scratch));
}

int32_t CRLE8::EncodeNav(const CImNav8& nav)
{
    return EncodeOrKeepRaw(*this, nav.width, nav.height, EstimateNav(nav), CopyNavRow(nav),
                           [&] { return EncodePackets(nav); });
}

int32_t CRLE8::EncodeNavChannel(const CImNav& nav, bool alpha)
{
    return EncodeOrKeepRaw(
        *this, nav.width, nav.height, EstimateNavChannel(nav, alpha),
        [&](int32_t y, unsigned char* out) { ExtractChannel(nav, y, alpha, out); },
        [&] { return EncodePacketsChannel(nav, alpha); });
}

int32_t CRLE8::Encode(CImageBase* image8)
{
    return WithImageNav<CImNav8>(image8, 1, [&](const CImNav8& nav) { return EncodeNav(nav); });
}

int32_t CRLE8::EncodeChannel(CImageBase* image32, bool alpha)
{
    return WithImageNav<CImNav>(image32, 4, [&](const CImNav& nav) { return EncodeNavChannel(nav, alpha); });
}

// ---------------------------------------------------------------------------------------------
// CRLE

int64_t CRLE::EstimateNav(const CImNav& nav) const
{
    return EstimatePlane<CPixel>(nav.width, nav.height,
                                 [&](int32_t y) { return static_cast<const CPixel*>(nav.Row(y)); });
}

int64_t CRLE::Estimate(CImageBase* image) const { return EstimateImage<CImNav>(*this, image, 4); }

int32_t CRLE::EncodePackets(const CImNav& nav)
{
    return EncodePacketsInto(data, count, nav.width, nav.height,
                             [&](int32_t y) { return static_cast<const CPixel*>(nav.Row(y)); });
}

int32_t CRLE::EncodeNav(const CImNav& nav)
{
    return EncodeOrKeepRaw(*this, nav.width, nav.height, EstimateNav(nav), CopyNavRow(nav),
                           [&] { return EncodePackets(nav); });
}

int32_t CRLE::Encode(CImageBase* image)
{
    return WithImageNav<CImNav>(image, 4, [&](const CImNav& nav) { return EncodeNav(nav); });
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {
// Loads the packet header at the cursor; past the block's end the reader stays empty.
template <class Plane, class T>
inline void LoadHeader(Plane& p, const T* end)
{
    // Past the end the cursor is pinned to the end, so Read returns 0 from then on.
    if (p.cursor >= end) {
        p.remaining = 0;
        p.literal = 0;
        p.cursor = end;
        return;
    }
    const T header = *p.cursor++;
    // The flag is the element's top bit, 0x80 for bytes and 0x80000000 for pixels; the bits below
    // it are the count.
    constexpr T flag = T(T(1) << (sizeof(T) * 8 - 1));
    p.literal = (header & flag) ? 1 : 0;
    p.remaining = int32_t(header & T(flag - 1));
}

template <class Plane, class T>
inline void SeekIn(Plane& p, const T* block, int64_t count, int32_t x, uint32_t rowOffset)
{
    const T* end = block + count;
    p.literal = 0;
    p.remaining = 0;
    if (rowOffset >= uint64_t(count)) {
        p.cursor = end;
        return;
    }
    const T* c = block + rowOffset;
    constexpr T flag = T(T(1) << (sizeof(T) * 8 - 1));
    int64_t pos = 0;
    while (pos < p.width && c < end) {
        const T header = *c;
        const int64_t n = int64_t(header & T(flag - 1));
        const bool lit = (header & flag) != 0;
        // A zero count would never advance, so the walk stops there.
        if (n == 0) break;
        // Example: packets run(3 of 5) then literal(7, 8). For x = 4 the run ends at 3 and the
        // literal holds x with k = 1, so the cursor points at the 8 with one value left.
        if (x < pos + n) {
            const int64_t k = x - pos;
            // In a run the cursor stays on its one value, and remaining counts the repeats still
            // due.
            p.cursor = lit ? c + 1 + k : c + 1;
            p.literal = lit ? 1 : 0;
            p.remaining = int32_t(n - k);
            return;
        }
        pos += n;
        c += 1 + (lit ? n : 1);
    }
    // At or beyond the row's end: the cursor moves on to the next row's first packet.
    p.cursor = c < end ? c : end;
    LoadHeader(p, end);
}
} // namespace

template <class T>
void CRLEPlaneT<T>::Seek(int32_t x, int32_t y)
{
    const T* block = this->data;
    literal = 0;
    remaining = 0;
    // A row outside the plane leaves the cursor at the block's end (null without a block), so Read
    // yields 0.
    if (!block || y < 0 || y >= height) {
        cursor = block ? block + this->count : nullptr;
        return;
    }
    if (x < 0) x = 0;
    if (!compressed) {
        // Raw rows are packed at width values; an x past the row is held at width, which is the
        // next row's first value.
        cursor = block + int64_t(y) * width + (x < width ? x : width);
        return;
    }
    SeekIn(*this, block, this->count, x, Packing<T>::OffsetAt(block, y));
}

template <class T>
T CRLEPlaneT<T>::Read()
{
    const T* end = this->data + this->count;
    if (!cursor || cursor >= end) return 0;
    const T v = *cursor;
    if (!compressed) {
        ++cursor;
        return v;
    }
    // In a literal the cursor steps over each value and lands on the next header after the last.
    // In a run it stays on the value until the repeats are used, then steps past it.
    if (literal) {
        ++cursor;
        if (--remaining == 0) LoadHeader(*this, end);
    } else if (--remaining == 0) {
        ++cursor;
        LoadHeader(*this, end);
    }
    return v;
}

// The members are defined in this file, so both element types are instantiated here for the rest
// of the program.
template class CRLEPlaneT<unsigned char>;
template class CRLEPlaneT<CPixel>;

// ---------------------------------------------------------------------------------------------
// Samplers

namespace {
// f is the weight of b in 256ths: a = 10, b = 20, f = 128 gives 15.
inline int32_t Lerp8(int32_t a, int32_t b, int32_t f) { return a + (((b - a) * f) >> 8); }

inline uint32_t Bilinear8(uint32_t l0, uint32_t r0, uint32_t l1, uint32_t r1, int32_t fx, int32_t fy)
{
    const int32_t top = Lerp8(int32_t(l0), int32_t(r0), fx);
    const int32_t bottom = Lerp8(int32_t(l1), int32_t(r1), fx);
    return uint32_t(Lerp8(top, bottom, fy));
}

inline int32_t ClampTo(int32_t v, int32_t hi)
{
    if (v < 0) return 0;
    return v > hi ? hi : v;
}

template <class Sampler, class Plane>
inline void PositionRows(Sampler& s, Plane& p, int32_t x, int32_t y0, int32_t y1)
{
    const int32_t cx = ClampTo(x, p.width - 1);
    // Left of the plane or at its last column there is no right neighbour, and the left value is
    // repeated.
    const bool hasRight = x >= 0 && x <= p.width - 2;
    p.Seek(cx, ClampTo(y0, p.height - 1));
    s.l0 = p.Read();
    s.r0 = hasRight ? p.Read() : s.l0;
    // Each row's reader state is saved after its reads, because both rows share the plane's single
    // cursor and are advanced by turns.
    s.state0 = {p.cursor, p.literal, p.remaining};
    p.Seek(cx, ClampTo(y1, p.height - 1));
    s.l1 = p.Read();
    s.r1 = hasRight ? p.Read() : s.l1;
    s.state1 = {p.cursor, p.literal, p.remaining};
    // The unclamped position is kept, so a later step to column + 1 is recognised.
    s.column = x;
    s.row0 = y0;
    s.row1 = y1;
}

template <class Sampler, class Plane>
inline void Advance(Sampler& s, Plane& p, int32_t x)
{
    if (x == s.column) return;
    // A step of one column reuses the right values as left and reads one new value per row from
    // its saved state. At the last column nothing is read, so left and right become equal.
    if (x == s.column + 1) {
        s.l0 = s.r0;
        s.l1 = s.r1;
        if (x < p.width - 1) {
            p.cursor = s.state0.cursor;
            p.literal = s.state0.literal;
            p.remaining = s.state0.remaining;
            s.r0 = p.Read();
            s.state0 = {p.cursor, p.literal, p.remaining};
            p.cursor = s.state1.cursor;
            p.literal = s.state1.literal;
            p.remaining = s.state1.remaining;
            s.r1 = p.Read();
            s.state1 = {p.cursor, p.literal, p.remaining};
        }
        s.column = x;
        return;
    }
    // Any other jump seeks both rows afresh.
    PositionRows(s, p, x, s.row0, s.row1);
}
} // namespace

template <class Plane, class T>
void CRLESamplerT<Plane, T>::Position(int32_t x, int32_t y0, int32_t y1)
{
    if (!plane) return;
    PositionRows(*this, *plane, x, y0, y1);
}

template struct CRLESamplerT<CRLE8, uint8_t>;
template struct CRLESamplerT<CRLE, CPixel>;

uint8_t CRLE8Sampler::Sample(int32_t x, int32_t fx, int32_t fy)
{
    if (!plane) return 0;
    // fx and fy weight the right and the lower values in 256ths.
    Advance(*this, *plane, x);
    return uint8_t(Bilinear8(l0, r0, l1, r1, fx, fy));
}

CPixel CRLESampler::Sample(int32_t x, int32_t fx, int32_t fy)
{
    if (!plane) return 0;
    Advance(*this, *plane, x);
    CPixel out = 0;
    // The four bytes are interpolated one by one, alpha included, without premultiplying.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = Bilinear8((l0 >> shift) & 0xFF, (r0 >> shift) & 0xFF, (l1 >> shift) & 0xFF,
                                     (r1 >> shift) & 0xFF, fx, fy);
        out |= (v & 0xFF) << shift;
    }
    return out;
}
