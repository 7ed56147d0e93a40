#include "framework/imaging/CRLE.h"

#include <cmath>
#include <cstring>

#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"

namespace {

constexpr int32_t kMaxPacket8 = 126;
constexpr uint32_t kLiteral32 = 0x80000000u;

// Encoding pays only below 80 % of the raw size.
int64_t EncodeThreshold(int32_t w, int32_t h)
{
    return int64_t(std::nearbyint(float(int64_t(w) * h) * 0.8f));
}

inline bool Same8(uint8_t a, uint8_t b) { return a == b; }
// Two pixels share a run when they are equal or both fully transparent.
inline bool Same32(CPixel a, CPixel b) { return a == b || ((a | b) & 0xFF000000u) == 0; }

// Splits one row into packets: emit(isRun, first, count). maxN limits a packet (0: no limit).
template <class T, class Same, class Emit>
inline void PlanRow(const T* v, int32_t w, int32_t maxN, Same same, Emit emit)
{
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

// A row buffer from the allocation hooks, for the channel forms.
struct RowScratch {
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
    const int shift = alpha ? 24 : 8;
    for (int32_t x = 0; x < nav.width; ++x) out[x] = uint8_t(row[x] >> shift);
}

// Shared estimate: P when a side is 8 or less or encoding does not pay, else S + 1.
template <class RowAt, class Cost>
int64_t EstimatePlane(int32_t w, int32_t h, int64_t table, RowAt rowAt, Cost cost)
{
    const int64_t p = int64_t(w) * h;
    if (w <= 8 || h <= 8) return p;
    int64_t s = table;
    for (int32_t y = 0; y < h; ++y) {
        s += cost(rowAt(y));
        if (s >= p - 10) return p;
    }
    return s + 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CRLE8

int32_t CRLE8::SetRawSize(int32_t w, int32_t h)
{
    if (w < 0 || h < 0) return kResultBadParameter;
    const int64_t n = int64_t(w) * h;
    if (n > INT32_MAX || !SetSize(int32_t(n), true)) return kResultNoMemory;
    width = w;
    height = h;
    compressed = 0;
    cursor = nullptr;
    literal = 0;
    remaining = 0;
    return kResultSuccess;
}

namespace {
int64_t RowCost8(const uint8_t* v, int32_t w)
{
    int64_t s = 0;
    PlanRow(v, w, kMaxPacket8, Same8, [&](bool run, int32_t, int32_t n) { s += run ? 2 : n + 1; });
    return s;
}
} // namespace

int64_t CRLE8::EstimateNav(const CImNav8& nav) const
{
    const int32_t w = nav.width;
    return EstimatePlane(
        w, nav.height, 4 * int64_t(nav.height), [&](int32_t y) { return nav.Row(y); },
        [&](const uint8_t* row) { return RowCost8(row, w); });
}

int64_t CRLE8::EstimateNavChannel(const CImNav& nav, bool alpha) const
{
    const int32_t w = nav.width;
    if (w <= 8 || nav.height <= 8) return int64_t(w) * nav.height;
    RowScratch scratch(w);
    if (!scratch.data) return int64_t(w) * nav.height;
    return EstimatePlane(
        w, nav.height, 4 * int64_t(nav.height),
        [&](int32_t y) {
            ExtractChannel(nav, y, alpha, scratch.data);
            return static_cast<const uint8_t*>(scratch.data);
        },
        [&](const uint8_t* row) { return RowCost8(row, w); });
}

int64_t CRLE8::Estimate(CImageBase* image8) const
{
    if (!image8) return 0;
    CImNav8 nav(image8, nullptr);
    if (!nav.locked) return int64_t(image8->width) * image8->height;
    return EstimateNav(nav);
}

template <class RowAt>
static int32_t EncodePackets8(CRLE8& plane, int32_t w, int32_t h, RowAt rowAt)
{
    unsigned char* block = plane.data;
    const int64_t size = plane.count;
    int64_t at = 4 * int64_t(h);
    if (at > size) return kResultBadParameter;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* v = rowAt(y);
        const uint32_t offset = uint32_t(at);
        block[4 * y + 0] = uint8_t(offset);
        block[4 * y + 1] = uint8_t(offset >> 8);
        block[4 * y + 2] = uint8_t(offset >> 16);
        block[4 * y + 3] = uint8_t(offset >> 24);
        bool fits = true;
        PlanRow(v, w, kMaxPacket8, Same8, [&](bool run, int32_t first, int32_t n) {
            if (!fits) return;
            const int64_t need = run ? 2 : int64_t(n) + 1;
            if (at + need > size) {
                fits = false;
                return;
            }
            if (run) {
                block[at] = uint8_t(n);
                block[at + 1] = v[first];
            } else {
                block[at] = uint8_t(n | 0x80);
                std::memcpy(block + at + 1, v + first, size_t(n));
            }
            at += need;
        });
        if (!fits) return kResultBadParameter;
    }
    return kResultSuccess;
}

int32_t CRLE8::EncodePackets(const CImNav8& nav)
{
    return EncodePackets8(*this, nav.width, nav.height, [&](int32_t y) { return nav.Row(y); });
}

int32_t CRLE8::EncodePacketsChannel(const CImNav& nav, bool alpha)
{
    RowScratch scratch(nav.width);
    if (!scratch.data) return kResultNoMemory;
    return EncodePackets8(*this, nav.width, nav.height, [&](int32_t y) {
        ExtractChannel(nav, y, alpha, scratch.data);
        return static_cast<const uint8_t*>(scratch.data);
    });
}

int32_t CRLE8::EncodeNav(const CImNav8& nav)
{
    const int32_t w = nav.width;
    const int32_t h = nav.height;
    const int64_t e = EstimateNav(nav);
    cursor = nullptr;
    if (e >= EncodeThreshold(w, h)) {
        const int32_t result = SetRawSize(w, h);
        if (result != kResultSuccess) return result;
        for (int32_t y = 0; y < h; ++y) std::memcpy(data + int64_t(y) * w, nav.Row(y), size_t(w));
        return kResultSuccess;
    }
    if (e > INT32_MAX || !SetSize(int32_t(e), true)) return kResultNoMemory;
    width = w;
    height = h;
    compressed = 0;
    const int32_t result = EncodePackets(nav);
    if (result != kResultSuccess) return result;
    compressed = 1;
    return kResultSuccess;
}

int32_t CRLE8::EncodeNavChannel(const CImNav& nav, bool alpha)
{
    const int32_t w = nav.width;
    const int32_t h = nav.height;
    const int64_t e = EstimateNavChannel(nav, alpha);
    cursor = nullptr;
    if (e >= EncodeThreshold(w, h)) {
        const int32_t result = SetRawSize(w, h);
        if (result != kResultSuccess) return result;
        for (int32_t y = 0; y < h; ++y) ExtractChannel(nav, y, alpha, data + int64_t(y) * w);
        return kResultSuccess;
    }
    if (e > INT32_MAX || !SetSize(int32_t(e), true)) return kResultNoMemory;
    width = w;
    height = h;
    compressed = 0;
    const int32_t result = EncodePacketsChannel(nav, alpha);
    if (result != kResultSuccess) return result;
    compressed = 1;
    return kResultSuccess;
}

int32_t CRLE8::Encode(CImageBase* image8)
{
    if (!image8) return kResultBadParameter;
    CImNav8 nav(image8, nullptr);
    if (!nav.locked) return kResultNoMemory;
    return EncodeNav(nav);
}

int32_t CRLE8::EncodeChannel(CImageBase* image32, bool alpha)
{
    if (!image32) return kResultBadParameter;
    CImNav nav(image32, nullptr);
    if (!nav.locked) return kResultNoMemory;
    return EncodeNavChannel(nav, alpha);
}

namespace {
// Loads the packet header at the cursor; past the block's end the reader stays empty.
template <class Plane, class T>
inline void LoadHeader(Plane& p, const T* end)
{
    if (p.cursor >= end) {
        p.remaining = 0;
        p.literal = 0;
        p.cursor = end;
        return;
    }
    const T header = *p.cursor++;
    constexpr T flag = T(T(1) << (sizeof(T) * 8 - 1));
    p.literal = (header & flag) ? 1 : 0;
    p.remaining = int32_t(header & T(flag - 1));
}

template <class Plane, class T>
inline void SeekIn(Plane& p, const T* block, int64_t count, int32_t x, int32_t y, uint32_t rowOffset)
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
        if (n == 0) break;
        if (x < pos + n) {
            const int64_t k = x - pos;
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

void CRLE8::Seek(int32_t x, int32_t y)
{
    literal = 0;
    remaining = 0;
    if (!data || y < 0 || y >= height) {
        cursor = data ? data + count : nullptr;
        return;
    }
    if (x < 0) x = 0;
    if (!compressed) {
        const int64_t at = int64_t(y) * width + (x < width ? x : width);
        cursor = data + at;
        return;
    }
    const unsigned char* t = data + 4 * int64_t(y);
    const uint32_t offset = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    SeekIn(*this, static_cast<const unsigned char*>(data), count, x, y, offset);
}

uint8_t CRLE8::Read()
{
    const unsigned char* end = data + count;
    if (!cursor || cursor >= end) return 0;
    const uint8_t v = *cursor;
    if (!compressed) {
        ++cursor;
        return v;
    }
    if (literal) {
        ++cursor;
        if (--remaining == 0) LoadHeader(*this, end);
    } else if (--remaining == 0) {
        ++cursor;
        LoadHeader(*this, end);
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// CRLE

namespace {
int64_t RowCost32(const CPixel* v, int32_t w)
{
    int64_t s = 0;
    PlanRow(v, w, 0, Same32, [&](bool run, int32_t, int32_t n) { s += run ? 2 : int64_t(n) + 1; });
    return s;
}
} // namespace

int64_t CRLE::EstimateNav(const CImNav& nav) const
{
    const int32_t w = nav.width;
    return EstimatePlane(
        w, nav.height, int64_t(nav.height), [&](int32_t y) { return static_cast<const CPixel*>(nav.Row(y)); },
        [&](const CPixel* row) { return RowCost32(row, w); });
}

int64_t CRLE::Estimate(CImageBase* image) const
{
    if (!image) return 0;
    CImNav nav(image, nullptr);
    if (!nav.locked) return int64_t(image->width) * image->height;
    return EstimateNav(nav);
}

int32_t CRLE::EncodePackets(const CImNav& nav)
{
    const int32_t w = nav.width;
    const int32_t h = nav.height;
    const int64_t size = count;
    int64_t at = h;
    if (at > size) return kResultBadParameter;
    for (int32_t y = 0; y < h; ++y) {
        const CPixel* v = nav.Row(y);
        data[y] = CPixel(at);
        bool fits = true;
        PlanRow(v, w, 0, Same32, [&](bool run, int32_t first, int32_t n) {
            if (!fits) return;
            const int64_t need = run ? 2 : int64_t(n) + 1;
            if (at + need > size) {
                fits = false;
                return;
            }
            if (run) {
                data[at] = CPixel(n);
                data[at + 1] = v[first];
            } else {
                data[at] = CPixel(n) | kLiteral32;
                std::memcpy(data + at + 1, v + first, size_t(n) * sizeof(CPixel));
            }
            at += need;
        });
        if (!fits) return kResultBadParameter;
    }
    return kResultSuccess;
}

int32_t CRLE::EncodeNav(const CImNav& nav)
{
    const int32_t w = nav.width;
    const int32_t h = nav.height;
    const int64_t e = EstimateNav(nav);
    cursor = nullptr;
    literal = 0;
    remaining = 0;
    if (e >= EncodeThreshold(w, h)) {
        const int64_t n = int64_t(w) * h;
        if (n > INT32_MAX || !SetSize(int32_t(n), true)) return kResultNoMemory;
        width = w;
        height = h;
        compressed = 0;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(data + int64_t(y) * w, nav.Row(y), size_t(w) * sizeof(CPixel));
        return kResultSuccess;
    }
    if (e > INT32_MAX || !SetSize(int32_t(e), true)) return kResultNoMemory;
    width = w;
    height = h;
    compressed = 0;
    const int32_t result = EncodePackets(nav);
    if (result != kResultSuccess) return result;
    compressed = 1;
    return kResultSuccess;
}

int32_t CRLE::Encode(CImageBase* image)
{
    if (!image) return kResultBadParameter;
    CImNav nav(image, nullptr);
    if (!nav.locked) return kResultNoMemory;
    return EncodeNav(nav);
}

void CRLE::Seek(int32_t x, int32_t y)
{
    literal = 0;
    remaining = 0;
    if (!data || y < 0 || y >= height) {
        cursor = data ? data + count : nullptr;
        return;
    }
    if (x < 0) x = 0;
    if (!compressed) {
        cursor = data + int64_t(y) * width + (x < width ? x : width);
        return;
    }
    SeekIn(*this, static_cast<const CPixel*>(data), count, x, y, data[y]);
}

CPixel CRLE::Read()
{
    const CPixel* end = data + count;
    if (!cursor || cursor >= end) return 0;
    const CPixel v = *cursor;
    if (!compressed) {
        ++cursor;
        return v;
    }
    if (literal) {
        ++cursor;
        if (--remaining == 0) LoadHeader(*this, end);
    } else if (--remaining == 0) {
        ++cursor;
        LoadHeader(*this, end);
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Samplers

namespace {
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
    const bool hasRight = x >= 0 && x <= p.width - 2;
    p.Seek(cx, ClampTo(y0, p.height - 1));
    s.l0 = p.Read();
    s.r0 = hasRight ? p.Read() : s.l0;
    s.state0 = {p.cursor, p.literal, p.remaining};
    p.Seek(cx, ClampTo(y1, p.height - 1));
    s.l1 = p.Read();
    s.r1 = hasRight ? p.Read() : s.l1;
    s.state1 = {p.cursor, p.literal, p.remaining};
    s.column = x;
    s.row0 = y0;
    s.row1 = y1;
}

template <class Sampler, class Plane>
inline void Advance(Sampler& s, Plane& p, int32_t x)
{
    if (x == s.column) return;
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
    PositionRows(s, p, x, s.row0, s.row1);
}
} // namespace

void CRLE8Sampler::Position(int32_t x, int32_t y0, int32_t y1)
{
    if (!plane) return;
    PositionRows(*this, *plane, x, y0, y1);
}

uint8_t CRLE8Sampler::Sample(int32_t x, int32_t fx, int32_t fy)
{
    if (!plane) return 0;
    Advance(*this, *plane, x);
    return uint8_t(Bilinear8(l0, r0, l1, r1, fx, fy));
}

void CRLESampler::Position(int32_t x, int32_t y0, int32_t y1)
{
    if (!plane) return;
    PositionRows(*this, *plane, x, y0, y1);
}

CPixel CRLESampler::Sample(int32_t x, int32_t fx, int32_t fy)
{
    if (!plane) return 0;
    Advance(*this, *plane, x);
    CPixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = Bilinear8((l0 >> shift) & 0xFF, (r0 >> shift) & 0xFF, (l1 >> shift) & 0xFF,
                                     (r1 >> shift) & 0xFF, fx, fy);
        out |= (v & 0xFF) << shift;
    }
    return out;
}
