// Resampling into a rectangle of paint cells: CPaintCellNav::ScaleFrom (cells into cells) and
// CPaintCellNav::ScaleImage (a 32-bit image into cells). Both average whole areas when the source
// is at least twice the destination in either direction, and otherwise interpolate four samples,
// giving transparent samples the colour of an opaque neighbour so no dark fringe appears.
//
// All positions are 16.16 fixed point in 64 bits: source size x 65536 leaves 32 bits once a side
// reaches 32768 cells, and the area sums outgrow 32 bits long before that.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/paint/CPaintCellNav.h"
#include "app/paint/gCornerColours.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"

namespace {

constexpr int64_t kAreaThreshold = 0x1FFFF; // factors above it: the source is at least twice as large
constexpr uint32_t kAlphaMask = 0xFF000000u;

int64_t ScaleFactor(int32_t sourceSize, int32_t destinationSize)
{
    return (int64_t(sourceSize) << 16) / destinationSize;
}

// The source block [lo, hi) that destination index k averages (never empty).
struct AreaSpan {
    int32_t lo = 0;
    int32_t hi = 0;
};

AreaSpan AreaSpanOf(int64_t factor, int32_t k, int32_t sourceSize)
{
    AreaSpan s;
    s.lo = int32_t(std::min<int64_t>((factor * k) >> 16, sourceSize - 1));
    s.hi = int32_t(std::min<int64_t>(std::max<int64_t>((factor * (int64_t(k) + 1)) >> 16, s.lo + 1), sourceSize));
    return s;
}

// The two source indices that destination index k interpolates between, and the 16-bit fraction.
// For a factor of at least 0x8000 the position is (k + 1) x factor - 0x10000 (equal sizes map one to
// one); for stronger magnification k x factor - 0x8000. A position before the first index uses
// index 0 twice; the last index pairs with itself.
struct InterpolationSpan {
    int32_t lo = 0;
    int32_t hi = 0;
    uint32_t fraction = 0;
};

[[gnu::always_inline]] inline InterpolationSpan InterpolationSpanOf(int64_t factor, int32_t k, int32_t sourceSize)
{
    const int64_t offset = 0x8000 - std::max<int64_t>(factor - 0x8000, 0);
    const int64_t p = factor * k - offset;
    InterpolationSpan s;
    s.fraction = uint32_t(p & 0xFFFF);
    if (p < 0) return s; // (0, 0)
    const int64_t index = p >> 16;
    if (index < sourceSize - 1) {
        s.lo = int32_t(index);
        s.hi = s.lo + 1;
    } else {
        s.lo = s.hi = sourceSize - 1;
    }
    return s;
}

uint32_t LinearWeight(uint32_t f)
{
    return f >> 8;
}

// Smoothstep 3t^2 - 2t^3 of the fraction, to 8 bits; fits unsigned 32-bit arithmetic for every
// 16-bit fraction.
uint32_t SmoothWeight(uint32_t f)
{
    return ((((f * f) >> 16) * (0x30000u - 2u * f)) >> 16) >> 8;
}

int32_t Bilinear(int32_t tl, int32_t tr, int32_t bl, int32_t br, int32_t wx, int32_t wy)
{
    return gLerp256(gLerp256(tl, tr, wx), gLerp256(bl, br, wx), wy);
}

uint32_t Channel(uint32_t c, int32_t shift)
{
    return (c >> shift) & 0xFFu;
}

uint32_t WithColourOf(uint32_t c, uint32_t from)
{
    return (c & kAlphaMask) | (from & ~kAlphaMask);
}

// Vertical-only colour of an image column: a transparent pixel borrows the other's colour.
uint32_t InterpolateColumn(uint32_t g, uint32_t h, int32_t wy)
{
    if ((g >> 24) == 0)
        g = WithColourOf(g, h);
    else if ((h >> 24) == 0)
        h = WithColourOf(h, g);
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
        out |= uint32_t(gLerp256(int32_t(Channel(g, shift)), int32_t(Channel(h, shift)), wy)) << shift;
    return out;
}

CPaintCell InterpolateCells(const CPaintCell& tl, const CPaintCell& tr, const CPaintCell& bl, const CPaintCell& br,
                            int32_t wx, int32_t wy)
{
    CPaintCell out;
    if (tl.IsBlank() && tr.IsBlank() && bl.IsBlank() && br.IsBlank()) return out;
    out.colour = gInterpolateCorners(tl.colour, tr.colour, bl.colour, br.colour, wx, wy);
    out.thickness = uint16_t(Bilinear(tl.thickness, tr.thickness, bl.thickness, br.thickness, wx, wy));
    out.wetness = uint16_t(Bilinear(tl.wetness, tr.wetness, bl.wetness, br.wetness, wx, wy));
    out.shine = uint8_t(Bilinear(tl.shine, tr.shine, bl.shine, br.shine, wx, wy));
    out.colourValue = uint8_t(Bilinear(tl.colourValue, tr.colourValue, bl.colourValue, br.colourValue, wx, wy));
    return out;
}

// Coverage-weighted sums of one averaged block.
struct AreaSums {
    uint64_t a = 0, r = 0, g = 0, b = 0;
    uint64_t thickness = 0, wetness = 0, shine = 0, colourValue = 0;

    void AddColour(uint32_t c)
    {
        const uint64_t alpha = c >> 24;
        a += alpha;
        r += Channel(c, 16) * alpha;
        g += Channel(c, 8) * alpha;
        b += Channel(c, 0) * alpha;
    }
    void AddCell(const CPaintCell& cell)
    {
        AddColour(cell.colour);
        thickness += cell.thickness;
        wetness += cell.wetness;
        shine += cell.shine;
        colourValue += cell.colourValue;
    }
    // Blocks of up to 65536 cells keep every sum within 32 bits, where division is much cheaper.
    template <typename T>
    uint32_t ColourAs(T area) const
    {
        if (a == 0) return 0;
        const T sa = T(a);
        return (uint32_t((T(a) / area) & 0xFF) << 24) | (uint32_t((T(r) / sa) & 0xFF) << 16) |
               (uint32_t((T(g) / sa) & 0xFF) << 8) | uint32_t((T(b) / sa) & 0xFF);
    }
    template <typename T>
    CPaintCell CellAs(T area) const
    {
        CPaintCell out;
        out.colour = ColourAs<T>(area);
        out.thickness = uint16_t(T(thickness) / area);
        out.wetness = uint16_t(T(wetness) / area);
        out.shine = uint8_t(T(shine) / area);
        out.colourValue = uint8_t(T(colourValue) / area);
        return out;
    }
    uint32_t Colour(uint64_t area) const
    {
        return area <= kSmallArea ? ColourAs<uint32_t>(uint32_t(area)) : ColourAs<uint64_t>(area);
    }
    CPaintCell Cell(uint64_t area) const
    {
        return area <= kSmallArea ? CellAs<uint32_t>(uint32_t(area)) : CellAs<uint64_t>(area);
    }
    static constexpr uint64_t kSmallArea = 65536;
};

// Exact 32-bit division by a divisor fixed for many cells: a multiply by ceil(2^64 / d) keeps the
// top 64 bits, exact for every 32-bit dividend.
class ExactDivider {
public:
    explicit ExactDivider(uint32_t d = 1) : divisor(d), multiplier(d > 1 ? ~uint64_t(0) / d + 1 : 0) {}
    uint32_t Of(uint32_t n) const
    {
        return divisor == 1 ? n : uint32_t((static_cast<unsigned __int128>(multiplier) * n) >> 64);
    }
    uint32_t Divisor() const { return divisor; }

private:
    uint32_t divisor = 1;
    uint64_t multiplier = 0;
};

// n / d for a divisor used once: a double reciprocal, off by at most one near exact multiples and
// corrected, is cheaper than three integer divisions.
struct ReciprocalDivider {
    explicit ReciprocalDivider(uint32_t d) : divisor(d), inverse(1.0 / double(d)) {}
    uint32_t Of(uint32_t n) const
    {
        uint64_t q = uint64_t(double(n) * inverse);
        if (q * divisor > n) --q;
        else if ((q + 1) * divisor <= n) ++q;
        return uint32_t(q);
    }
    uint64_t divisor = 1;
    double inverse = 1.0;
};

// AreaSums::Cell for blocks of at most kSmallArea cells (all sums within 32 bits), with the block
// size as a ready divider.
CPaintCell SmallAreaCell(const AreaSums& s, const ExactDivider& area)
{
    CPaintCell out;
    if (s.a != 0) {
        const ReciprocalDivider alpha(uint32_t(s.a));
        out.colour = ((area.Of(uint32_t(s.a)) & 0xFF) << 24) | ((alpha.Of(uint32_t(s.r)) & 0xFF) << 16) |
                     ((alpha.Of(uint32_t(s.g)) & 0xFF) << 8) | (alpha.Of(uint32_t(s.b)) & 0xFF);
    }
    out.thickness = uint16_t(area.Of(uint32_t(s.thickness)));
    out.wetness = uint16_t(area.Of(uint32_t(s.wetness)));
    out.shine = uint8_t(area.Of(uint32_t(s.shine)));
    out.colourValue = uint8_t(area.Of(uint32_t(s.colourValue)));
    return out;
}

// Copies row r of a navigator's rectangle into row (absent cells read as empty), a tile-row span at
// a time.
void ReadRow(CPaintCellNav& nav, int32_t r, CPaintCell* row)
{
    nav.SeekRow(r);
    for (int32_t x = 0; x < nav.width;) {
        int32_t n = 0;
        const CPaintCell* span = nav.NextSpan(nav.width - x, &n);
        if (n <= 0) break;
        if (span) std::memcpy(static_cast<void*>(row + x), span, size_t(n) * sizeof(CPaintCell));
        else std::memset(static_cast<void*>(row + x), 0, size_t(n) * sizeof(CPaintCell));
        x += n;
    }
}

[[gnu::always_inline]] inline void WriteCell(CPaintCellNav& dst, const CPaintCell& value)
{
    if (CPaintCell* cell = dst.NextCellForWrite(value.CarriesPaint())) *cell = value;
}

} // namespace

int32_t CPaintCellNav::ScaleFrom(CPaintCellNav& src, bool linear)
{
    const int32_t sw = src.width;
    const int32_t sh = src.height;
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return kResultSuccess;
    const int64_t sx = ScaleFactor(sw, width);
    const int64_t sy = ScaleFactor(sh, height);

    // Source rows are copied whole, so each is walked once per destination row that needs it.
    std::vector<CPaintCell> rowBuffers(size_t(sw) * 2);
    CPaintCell* upperRow = rowBuffers.data();
    CPaintCell* lowerRow = upperRow + sw;
    if (sx > kAreaThreshold || sy > kAreaThreshold) {
        std::vector<AreaSpan> cols(static_cast<size_t>(width));
        for (int32_t j = 0; j < width; ++j) cols[size_t(j)] = AreaSpanOf(sx, j, sw);
        std::vector<AreaSums> sums(static_cast<size_t>(width));
        for (int32_t i = 0; i < height; ++i) {
            const AreaSpan rows = AreaSpanOf(sy, i, sh);
            for (int32_t r = rows.lo; r < rows.hi; ++r) {
                ReadRow(src, r, upperRow);
                for (int32_t k = 0; k < width; ++k) {
                    AreaSums& sum = sums[size_t(k)];
                    if (r == rows.lo) sum = AreaSums{}; // no separate clearing pass
                    for (int32_t c = cols[size_t(k)].lo; c < cols[size_t(k)].hi; ++c) sum.AddCell(upperRow[c]);
                }
            }
            SeekRow(i);
            const uint64_t rowCount = uint64_t(rows.hi - rows.lo);
            ExactDivider divider; // blocks take few sizes: the divider is remade only when it changes
            for (int32_t k = 0; k < width; ++k) {
                const uint64_t area = rowCount * uint64_t(cols[size_t(k)].hi - cols[size_t(k)].lo);
                if (area > AreaSums::kSmallArea) {
                    WriteCell(*this, sums[size_t(k)].Cell(area));
                    continue;
                }
                if (divider.Divisor() != uint32_t(area)) divider = ExactDivider(uint32_t(area));
                WriteCell(*this, SmallAreaCell(sums[size_t(k)], divider));
            }
        }
    } else {
        struct Column {
            int32_t lo = 0;
            int32_t hi = 0;
            int32_t weight = 0;
        };
        std::vector<Column> cols(static_cast<size_t>(width));
        for (int32_t j = 0; j < width; ++j) {
            const InterpolationSpan c = InterpolationSpanOf(sx, j, sw);
            cols[size_t(j)] = {c.lo, c.hi, int32_t(linear ? LinearWeight(c.fraction) : SmoothWeight(c.fraction))};
        }
        int32_t upperIndex = -1;
        int32_t lowerIndex = -1;
        for (int32_t i = 0; i < height; ++i) {
            const InterpolationSpan rows = InterpolationSpanOf(sy, i, sh);
            const int32_t wy = int32_t(linear ? LinearWeight(rows.fraction) : SmoothWeight(rows.fraction));
            // Rows move forward: the last lower row is usually the next upper one.
            if (rows.lo != upperIndex) {
                if (rows.lo == lowerIndex) {
                    std::swap(upperRow, lowerRow);
                    std::swap(upperIndex, lowerIndex);
                } else {
                    ReadRow(src, rows.lo, upperRow);
                    upperIndex = rows.lo;
                }
            }
            const CPaintCell* lower = upperRow;
            if (rows.hi != rows.lo) {
                if (rows.hi != lowerIndex) {
                    ReadRow(src, rows.hi, lowerRow);
                    lowerIndex = rows.hi;
                }
                lower = lowerRow;
            }
            SeekRow(i);
            for (int32_t j = 0; j < width; ++j) {
                const Column& c = cols[size_t(j)];
                WriteCell(*this, InterpolateCells(upperRow[c.lo], upperRow[c.hi], lower[c.lo], lower[c.hi], c.weight, wy));
            }
        }
    }
    src.Unlock();
    Unlock();
    return tileRefused ? kResultNoMemory : kResultSuccess;
}

int32_t CPaintCellNav::ScaleImage(CImNav& image)
{
    const int32_t sw = image.width;
    const int32_t sh = image.height;
    if (!image.pixels || sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return kResultSuccess;
    const int64_t sx = ScaleFactor(sw, width);
    const int64_t sy = ScaleFactor(sh, height);

    if (sx > kAreaThreshold || sy > kAreaThreshold) {
        for (int32_t i = 0; i < height; ++i) {
            const AreaSpan rows = AreaSpanOf(sy, i, sh);
            SeekRow(i);
            for (int32_t j = 0; j < width; ++j) {
                const AreaSpan cols = AreaSpanOf(sx, j, sw);
                AreaSums sums;
                for (int32_t r = rows.lo; r < rows.hi; ++r) {
                    const uint32_t* pixels = image.Row(r);
                    for (int32_t c = cols.lo; c < cols.hi; ++c) sums.AddColour(pixels[c]);
                }
                CPaintCell value;
                value.colour = sums.Colour(uint64_t(rows.hi - rows.lo) * uint64_t(cols.hi - cols.lo));
                WriteCell(*this, value);
            }
        }
    } else {
        for (int32_t i = 0; i < height; ++i) {
            const InterpolationSpan rows = InterpolationSpanOf(sy, i, sh);
            const int32_t wy = int32_t(LinearWeight(rows.fraction));
            const uint32_t* upper = image.Row(rows.lo);
            const uint32_t* lower = image.Row(rows.hi);
            SeekRow(i);
            for (int32_t j = 0; j < width; ++j) {
                const InterpolationSpan cols = InterpolationSpanOf(sx, j, sw);
                const int32_t wx = int32_t(LinearWeight(cols.fraction));
                CPaintCell value;
                if (cols.lo == cols.hi)
                    value.colour = InterpolateColumn(upper[cols.lo], lower[cols.lo], wy);
                else
                    value.colour =
                        gInterpolateCorners(upper[cols.lo], upper[cols.hi], lower[cols.lo], lower[cols.hi], wx, wy);
                WriteCell(*this, value);
            }
        }
    }
    Unlock();
    return tileRefused ? kResultNoMemory : kResultSuccess;
}
