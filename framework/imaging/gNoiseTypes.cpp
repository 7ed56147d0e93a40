/*
 * Turns a point (x, y) into a 16-bit intensity for each noise type, and mixes such intensities
 * into stored 16-bit values. Every type reads the shared seed gNoiseSeed.s1 on each call, so
 * changing the seed changes all patterns at once. Most types build on hashed lattice values, on
 * the cellular and bombing searches over the nine cells around a point, or on gPerlinNoise.
 * kNoiseFunctions lists the types in the order of gNoiseTypeNames from that table's second entry;
 * gNoiseTypeFunction indexes it, and gGetNoiseBlendFunction picks how a result is combined with
 * the value already stored.
 */
#include "framework/imaging/gNoiseTypes.h"

#include <cmath>
#include <cstdlib>

#include "framework/imaging/gCNoiseSeed.h"

using namespace gNoiseMath;

namespace {

constexpr float kPi = 3.14159265f;

// The seed is read at every call rather than kept, so the patterns follow any change to
// gNoiseSeed.
uint32_t Seed() { return gNoiseSeed.s1; }
gCNoiseSeed Noise() { return gCNoiseSeed{Seed()}; }

// Nearest integer, ties to even; saturating, NaN gives 0.
int32_t Round(float v)
{
    // v == v is false only for NaN. Values at or beyond the int32 range saturate before the
    // conversion, which would otherwise be undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(std::lrintf(v));
}
int32_t Round(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(std::lrint(v));
}

// Truncated towards zero, less 1 for a negative value (saturating).
int32_t Cell(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483520.0f) return INT32_MIN;
    const int32_t t = int32_t(v);
    return v < 0.0f ? t - 1 : t;
}

// An offset in 8192ths of a cell held within four cells of its own.
inline int32_t Near(int32_t v) { return v < -32768 ? -32768 : (v > 32768 ? 32768 : v); }

// The cubic edge of the cellular and band types, on a 32-bit word with wrap-around.
inline uint32_t F(uint32_t u) { return Fade(u); }

// Jitter J(a, b): 0..8191.
inline int32_t Jitter(int32_t a, int32_t b) { return int32_t((Fold16(Hash(Seed(), a, b)) >> 3) & 0x1FFFu); }

// ---- value-noise types ------------------------------------------------------------------------

int32_t Checkers(float x, float y)
{
    // Squares of 200 units; a square is lit when the parities of its column and row differ.
    // Example: (250, 50) gives i = 1 and j = 0, so 65535.
    const int32_t i = Cell(x / 200.0f);
    const int32_t j = Cell(y / 200.0f);
    return ((i ^ j) & 1) ? 65535 : 0;
}

int32_t EggCartonOf(float x, float y)
{
    // sin times cos lies in -1..1, so the result spans 0..65534.
    return Round((std::sin(0.02f * x) * std::cos(0.02f * y) + 1.0f) * 32767.0f);
}
int32_t EggCarton(float x, float y) { return EggCartonOf(x, y); }

int32_t SimpleNoise(float x, float y) { return int32_t(Noise().ValueNoise(Round(1024.0f * x), Round(1024.0f * y))); }

uint32_t Cloud(float x, float y) { return Noise().FractalNoise(Round(5024.0f * x), Round(5024.0f * y)); }
int32_t CloudNoise(float x, float y) { return int32_t(Cloud(x, y)); }

int32_t Turbulence(float x, float y)
{
    // Cloud noise folded about its middle. Cloud 40000 gives t = 14464. Cloud 20000 wraps below
    // zero, so t exceeds 65536 and becomes ~t = 25535.
    uint32_t t = 2u * Cloud(x, y) - 65536u;
    if (t > 65536u) t = ~t;
    return int32_t(t);
}

int32_t MarbleNoise(float x, float y) { return int32_t(Noise().MarbleNoise(Round(5024.0f * x), Round(5024.0f * y))); }

// Swirls and Bunched: value noise displaced by two 1-D noise fields.
void SwirlOffsets(float x, float y, float scale, uint32_t& h, uint32_t& m)
{
    const gCNoiseSeed n = Noise();
    // Two 1-D noise reads along the diagonals; the second is shifted by half a unit, so h and m
    // differ.
    h = gNoiseValue1D(int32_t(n.ValueNoise(Round((x + y + 30000.0f) * scale), Round((y - x + 30000.0f) * scale))));
    m = gNoiseValue1D(int32_t(n.ValueNoise(Round((y + x + 30000.5f) * scale), Round((x - y + 30000.5f) * scale))));
}

int32_t Swirls(float x, float y)
{
    uint32_t h = 0, m = 0;
    SwirlOffsets(x, y, 502.0f, h, m);
    // The displacement is added in unsigned arithmetic, so large sums wrap rather than overflow.
    return int32_t(Noise().ValueNoise(int32_t(uint32_t(Round(524.0f * x)) + 3u * h),
                                      int32_t(uint32_t(Round(524.0f * y)) + 3u * m)));
}

int32_t Bunched(float x, float y)
{
    uint32_t h = 0, m = 0;
    SwirlOffsets(x, y, 102.0f, h, m);
    // Position comes from the displacements alone, 30 times each, so the pattern depends on (x, y)
    // only through them.
    return int32_t(Noise().ValueNoise(int32_t(30u * h), int32_t(30u * m)));
}

// ---- cellular types ---------------------------------------------------------------------------

struct CellHit {
    int32_t f1 = INT32_MAX; // squared distances in 8192ths of a cell
    int32_t f2 = INT32_MAX;
    int32_t a = 0; // hash indices of the nearest cell
    int32_t b = 0;
};

CellHit Cellular(float x, float y, float scale)
{
    const float X = x * scale;
    const float Y = y * scale;
    const int32_t cx = Cell(X);
    const int32_t cy = Cell(Y);
    // Within a cell the offsets lie in -8192..0; far from the origin float steps are coarse, so keep
    // them near the cell rather than let the squares overflow.
    const int32_t px = Near(Round((X - float(cx) - 1.0f) * 8192.0f));
    const int32_t py = Near(Round((Y - float(cy) - 1.0f) * 8192.0f));
    CellHit hit;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            // a and b stand for cell (cx + dx, cy + dy) in the hash, added unsigned so that they
            // wrap at the int32 ends; swapping them gives the y jitter a hash of its own.
            const int32_t a = int32_t(uint32_t(cx) + uint32_t(dx) + 33u);
            const int32_t b = int32_t(uint32_t(cy) + uint32_t(dy) + 77u);
            // Each neighbour's feature point lies inside its own cell: dx * 8192 minus a jitter of
            // 0..8191.
            const int32_t fx = dx * 8192 - Jitter(a, b);
            const int32_t fy = dy * 8192 - Jitter(b, a);
            const int64_t ex = int64_t(px) - fx;
            const int64_t ey = int64_t(py) - fy;
            const int64_t d64 = ex * ex + ey * ey;
            // Distances too large for int32 are clamped, so the comparisons below stay exact.
            const int32_t d = d64 > INT32_MAX ? INT32_MAX : int32_t(d64);
            // A new nearest pushes the old one into second place; a and b always belong to the
            // nearest.
            if (d < hit.f1) {
                hit.f2 = hit.f1;
                hit.f1 = d;
                hit.a = a;
                hit.b = b;
            } else if (d < hit.f2) {
                hit.f2 = d;
            }
        }
    }
    return hit;
}

int32_t Bubbles(float x, float y)
{
    // Bright at a feature point and 0 one cell away: f1 = 8192 * 8192 shifts to 65536, the first
    // value clamped to 0.
    const uint32_t f = uint32_t(Cellular(x, y, 0.01f).f1) >> 10;
    return f < 65536u ? int32_t(65535u - f) : 0;
}

int32_t SparseBubbles(float x, float y)
{
    // One shift less, so a bubble reaches 0 at f1 = 2^25, about 0.71 of a cell.
    const uint32_t f = uint32_t(Cellular(x, y, 0.01f).f1) >> 9;
    return f < 65536u ? int32_t(65535u - f) : 0;
}

int32_t Dimples(float x, float y)
{
    // sqrt(f1) is the distance in 8192ths; 7 times it reaches 65536 near 9363, and beyond that the
    // value stays 65535.
    const int32_t u = Round(7.0f * std::sqrt(float(Cellular(x, y, 0.01f).f1)));
    return u < 65536 ? int32_t(F(uint32_t(u))) : 65535;
}

int32_t Voronoi(float x, float y) { return int32_t(F(uint32_t(Cellular(x, y, 0.005f).f1) >> 11)); }

int32_t VoronoiPlates(float x, float y)
{
    const CellHit hit = Cellular(x, y, 0.005f);
    // Constant over each nearest cell's region, since the hash of that cell gives the level: flat
    // plates.
    return int32_t(Value(Seed(), hit.a, hit.b));
}

int32_t Facets(float x, float y)
{
    const CellHit hit = Cellular(x, y, 0.005f);
    // f2 - f1 is 0 where two cells are equally near, so the borders are dark and brightness grows
    // toward each region's point.
    const int32_t v = Round(6.0f * std::sqrt(float(hit.f2 - hit.f1)));
    return v > 65535 ? 65535 : v;
}

int32_t SmoothFacets(float x, float y)
{
    const CellHit hit = Cellular(x, y, 0.005f);
    const uint32_t u = uint32_t(hit.f2 - hit.f1) >> 10;
    return u >= 65536u ? 65535 : int32_t(F(u));
}

// ---- discs --------------------------------------------------------------------------------------

// Circles and Balls: a disc of radius half a cell centred in each cell of 65536 units.
int32_t Disc(float x, float y, bool shaded)
{
    // After scaling by 480, the low 16 bits place the point in its cell of 65536 units and the
    // high bits name the cell.
    const uint32_t X = uint32_t(Round(480.0f * x));
    const uint32_t Y = uint32_t(Round(480.0f * y));
    const int64_t ox = int64_t(X & 0xFFFFu) - 32768;
    const int64_t oy = int64_t(Y & 0xFFFFu) - 32768;
    const int64_t r2 = ox * ox + oy * oy;
    // 2^30 is 32768 squared: outside half a cell from the centre the value is 0.
    if (r2 >= (int64_t(1) << 30)) return 0;
    // Each disc takes one hashed level from its cell.
    const uint32_t v = Value(Seed(), int32_t(X >> 16), int32_t(Y >> 16));
    if (!shaded) return int32_t(v);
    // Shaded discs scale that level by 65536 - r2 / 16384: full at the centre and 0 at the rim,
    // where r2 = 2^30 gives 65536.
    return int32_t((uint64_t(v) * uint64_t(65536 - (r2 >> 14))) >> 16);
}

int32_t Circles(float x, float y) { return Disc(x, y, false); }
int32_t Balls(float x, float y) { return Disc(x, y, true); }

// ---- Perlin types -------------------------------------------------------------------------------

inline uint32_t P(float x, float y) { return gPerlinNoise(x, y) & 0xFFFFu; }

uint32_t PerlinCloudsOf(float x, float y)
{
    // Weights 16 + 8 + 4 + 2 + 1 = 31 over a shift by 5, so the sum tops out at 31 * 65535 / 32 =
    // 63487.
    return (16u * P(x, y) + 8u * P(2 * x, 2 * y) + 4u * P(4 * x, 4 * y) + 2u * P(8 * x, 8 * y) + P(16 * x, 16 * y)) >> 5;
}

int32_t PerlinNoise(float x, float y) { return int32_t(P(x, y)); }
int32_t PerlinClouds(float x, float y) { return int32_t(PerlinCloudsOf(x, y)); }

int32_t PerlinTurbulence(float x, float y)
{
    // The finer octaves weigh 15/16 at most, so t lies in about -65535..61439; a negative t
    // becomes ~t, that is -t - 1.
    const int32_t t = int32_t(P(x, y)) +
                      int32_t((8u * P(2 * x, 2 * y) + 4u * P(4 * x, 4 * y) + 2u * P(8 * x, 8 * y) + P(16 * x, 16 * y)) >> 4) -
                      65535;
    return t < 0 ? ~t : t;
}

int32_t PerlinMarbleStripe(float x, float y)
{
    // Stripes that run across x, bent by the clouds.
    return Round(std::cos(float(PerlinCloudsOf(x, y)) / 2550.0f + x / 20.0f) * 32767.0f + 32767.0f);
}

// Perlin noise read at a point displaced by two other Perlin reads.
int32_t PerlinPerlin(float x, float y) { return int32_t(P(float(P(x, y)) / 50.0f, float(P(2 * y, 2 * x)) / 57.0f)); }

int32_t CausticsOf(float x, float y, bool sine)
{
    // The fields are read at y + 100000, away from the points PerlinNoise reads for the same (x,
    // y).
    const float y2 = y + 100000.0f;
    int32_t d = int32_t(P(x, y2));
    int32_t f = int32_t(P(x + y, y2 - x));
    const int32_t g = int32_t(P(2 * y2, 2 * x));
    if (sine) {
        d = EggCartonOf(float(d) / 50.0f, float(d) / 57.0f);
        f = EggCartonOf(float(f) / 50.0f, float(f) / 57.0f);
    }
    int32_t h = d - f;
    const int32_t lo = d < f ? d : f;
    const int32_t hi = d < f ? f : d;
    // When g reaches the lower of d and f, h becomes the higher one minus g.
    if (g >= lo) h = hi - g;
    if (sine) return 65535 - std::abs(h);
    const int32_t a3 = 3 * std::abs(h);
    // Plain caustics sharpen |h| threefold: |h| = 10000 gives 65535 - 30000 = 35535, and any |h|
    // of 21846 or more gives 0.
    return a3 >= 65536 ? 0 : 65535 - a3;
}

int32_t Caustics(float x, float y) { return CausticsOf(x, y, false); }
int32_t SineCaustics(float x, float y) { return CausticsOf(x, y, true); }

// ---- spirals ------------------------------------------------------------------------------------

int32_t SpiralOf(float x, float y, bool logarithmic)
{
    const float X = x / 230.5f;
    const float Y = y / 230.5f;
    const int32_t cx = Cell(X);
    const int32_t cy = Cell(Y);
    // h and l are the offsets from the cell's centre, each in -0.5..0.5.
    const float h = X - float(cx) - 0.5f;
    const float l = Y - float(cy) - 0.5f;
    const uint32_t w = Value(Seed(), cx, cy);
    // The angle as a fraction of a turn, 0..1.
    float b = (std::atan2(l, h) + kPi) / (2.0f * kPi);
    // w is one hash per cell: its low bits flip the direction of turn and the shade, and its value
    // scales how fast the spiral winds outward.
    if ((w & 3u) == 3u) b = 1.0f - b;
    const float r2 = h * h + l * l;
    const float radial = logarithmic ? std::log(r2) * float(w) : 5.0f * std::sqrt(r2) * float(w);
    // Only the low 16 bits are kept, so each turn repeats. At the exact centre log(0) is minus
    // infinity, which Round saturates to a value whose low bits give 0.
    uint32_t v = uint32_t(Round(radial + 65536.0f * b)) & 0xFFFFu;
    if ((w & 1u) == 0) v = ~v & 0xFFFFu;
    return int32_t(v);
}

int32_t Spirals(float x, float y) { return SpiralOf(x, y, false); }
int32_t LogSpirals(float x, float y) { return SpiralOf(x, y, true); }

// ---- bands, waves, bricks -----------------------------------------------------------------------

// Eight bands of eight sub-bands of 16384; a band's stripe covers the sub-bands between two hashed
// 3-bit boundaries, with ramps in the boundary sub-bands shaped by the cubic edge.
int32_t Zebresque(float x, float y)
{
    const int32_t ry = Round(104.0f * y);
    // Value noise plus 8 per row unit, cut to 20 bits. band is the top 3 bits and sub the next 3;
    // the low 14 bits, shifted up to 16, are the place within the sub-band.
    const uint32_t e = (Noise().ValueNoise(Round(104.0f * x), ry) + 8u * uint32_t(ry)) & 0xFFFFFu;
    const int32_t band = int32_t(e >> 17);
    const uint32_t sub = (e >> 14) & 7u;
    const uint32_t frac = (e & 0x3FFFu) << 2; // 0..65532
    // Each band hashes two 3-bit sub-band boundaries, put in order below.
    const uint32_t hash = Value(Seed(), band, 0x5A);
    uint32_t lo = hash & 7u;
    uint32_t hi = (hash >> 3) & 7u;
    if (lo > hi) {
        const uint32_t t = lo;
        lo = hi;
        hi = t;
    }
    uint32_t profile = 0;
    // A stripe inside a single sub-band is a tent that peaks at 65534 in its middle. A boundary
    // sub-band ramps up or down, the sub-bands between the boundaries are full, and all others are
    // 0.
    if (sub == lo && sub == hi) profile = frac < 32768u ? frac * 2u : (65535u - frac) * 2u;
    else if (sub == lo) profile = frac;
    else if (sub == hi) profile = 65535u - frac;
    else if (sub > lo && sub < hi) profile = 65535u;
    if (profile > 65535u) profile = 65535u;
    return int32_t(F(profile));
}

int32_t CircularWave(float x, float y)
{
    // sqrt((x*x + y*y) / 2000) is the radius over about 44.7, so the rings are evenly spaced,
    // about 281 units apart.
    return Round(std::cos(std::sqrt((x * x + y * y) / 2000.0f)) * 32767.0f + 32767.0f);
}

// Period 2π * 50, about 314 units along x, and constant along y.
int32_t SineWave(float x, float y) { return Round(std::sin(x / 50.0f) * 32767.0f + 32767.0f); }

uint32_t Triangle(uint32_t v)
{
    // A tent over 16 bits: 0 gives 65534, 0x7FFF gives 0, 0x8000 gives 1 and 65535 gives 65535, so
    // it is high near either end.
    v &= 0xFFFFu;
    return v > 0x7FFFu ? 2u * v - 65535u : 65534u - 2u * v;
}

int32_t Bricks(float x, float y)
{
    // With the 16-bit tents, rows repeat every 128 units of y and bricks every 256 units of x.
    const uint32_t r = uint32_t(Round(std::trunc(512.0f * y)));
    uint32_t c = uint32_t(Round(std::trunc(256.0f * x)));
    // Bit 16 of r alternates from row to row, so every other row's bricks shift by half a length.
    if (r & 0x10000u) c += 0x7FFFu;
    const uint32_t ec = Triangle(c);
    const uint32_t er = Triangle(r);
    // Near either edge one tent is high, so after the cubic edge and the inversion the mortar is
    // dark and the brick faces light.
    return int32_t(65535u - F(ec > er ? ec : er));
}

int32_t Weave(float x, float y)
{
    const gCNoiseSeed n = Noise();
    // Two value noises, each stretched 20 times more along one axis than the other and crossed;
    // their product over 65536 stays within 0..65535.
    const uint32_t a = n.ValueNoise(Round(4096.0f * x), Round(205.0f * y));
    const uint32_t b = n.ValueNoise(Round(4096.0f * y), Round(205.0f * x));
    return int32_t((a * b) >> 16);
}

// ---- Julia-set types ----------------------------------------------------------------------------

float Julia(float a, float b, float h, float d)
{
    // e in -1..1 and f = 1 - |e| turn and scale the offset by the cell's value h; d stretches the
    // real part.
    const float e = 2.0f * h - 1.0f;
    const float f = 1.0f - std::fabs(e);
    float zr = (f * b + e * a) * d;
    float zi = e * b - f * a;
    // Iterates z * z + i and tests for escape every third step; a NaN fails the test and counts as
    // escaped.
    for (int32_t step = 1; step <= 12; ++step) {
        const float nr = zr * zr - zi * zi;
        const float ni = 2.0f * zr * zi + 1.0f;
        zr = nr;
        zi = ni;
        if (step % 3 == 0 && !(zr * zr + zi * zi <= 4.0f)) return 0.0f;
    }
    // Two more steps before the smooth shade is taken.
    for (int32_t step = 0; step < 2; ++step) {
        const float nr = zr * zr - zi * zi;
        const float ni = 2.0f * zr * zi + 1.0f;
        zr = nr;
        zi = ni;
    }
    const float r = zr * zr + zi * zi;
    // Points still within radius sqrt 2 are fully lit; the rest fade with log log r, clamped to
    // 0..1.
    if (r <= 2.0f) return 1.0f;
    const float v = 1.0f - 0.35621f * std::log(std::log(r));
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// Fissures and Crackles: the quincunx of five cells sharing the parity of the point's own cell.
int32_t JuliaCells(float x, float y, bool fissures)
{
    // Cells of 1000 units, offset by half a cell.
    const float X = 0.001f * x + 0.5f;
    const float Y = 0.001f * y + 0.5f;
    const int32_t cx = int32_t(std::floor(X));
    const int32_t cy = int32_t(std::floor(Y));
    // The point's own cell and its four diagonal neighbours; the brightest Julia value among them
    // wins.
    static constexpr int32_t kCells[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    float best = 0.0f;
    for (const auto& c : kCells) {
        const int32_t i = cx + c[0];
        const int32_t j = cy + c[1];
        const float ox = X - 0.5f - float(i);
        const float oy = Y - 0.5f - float(j);
        // Fissures stretch each cell's set by 4..8 from a neighbouring lattice value; Crackles
        // keep 1.
        const float d = fissures ? 4.0f + 4.0f * gNoiseLatticeValue(i + 1, j) : 1.0f;
        const float q = Julia(ox, oy, gNoiseLatticeValue(i, j), d);
        if (q > best) best = q;
    }
    return Round(65535.0f * best);
}

int32_t Fissures(float x, float y)
{
    // Coordinates beyond 1e9 give 0, and so do NaN and infinity, which fail the test too.
    if (!(std::fabs(x) < 1e9f && std::fabs(y) < 1e9f)) return 0;
    return JuliaCells(x, y, true);
}
int32_t Crackles(float x, float y)
{
    if (!(std::fabs(x) < 1e9f && std::fabs(y) < 1e9f)) return 0;
    return JuliaCells(x, y, false);
}

// ---- bombing types ------------------------------------------------------------------------------
// Each cell of the nine around the point holds a few hashed points; the hash indices advance for
// every further point of a cell.

enum class Bomb { SoftObject, Caramel, Tendril, Corpuscles, Rain };

struct BombPoint {
    int64_t d2 = 0;     // squared distance in 8192ths of a cell
    int32_t ox = 0;     // the point's offsets within its cell, 8192ths
    int32_t oy = 0;
    uint32_t hash = 0;  // a per-point hash for radii
};

// Corpuscles and Rain get 1..3 points when the top 4 hash bits are 0..2, which is 3 cells in 16.
// Soft Object gets 5..8 when the noise is at least 0x8000, Caramel 1..3 below 0xC000 and Tendril
// 1..4 below 0x8000. Example: Soft Object with v = 0x9000 gives 36864 / 8192 + 1 = 5.
int32_t PointCount(Bomb kind, int32_t a, int32_t b)
{
    switch (kind) {
    case Bomb::Corpuscles:
    case Bomb::Rain: {
        const uint32_t n = (Hash(Seed(), a + 173, b + 123) >> 28) & 0xFu;
        return n > 2u ? 0 : int32_t(n) + 1;
    }
    case Bomb::SoftObject:
    case Bomb::Caramel:
    case Bomb::Tendril: {
        const uint32_t v = Noise().ValueNoise(int32_t(uint32_t(a) * 0x7000u), int32_t(uint32_t(b) * 0x7000u));
        if (kind == Bomb::SoftObject) return v < 0x8000u ? 0 : int32_t(v / 8192u) + 1;
        if (kind == Bomb::Caramel) return v > 0xBFFFu ? 0 : int32_t(v / 0x4000u) + 1;
        return v > 0x7FFFu ? 0 : int32_t(v / 8192u) + 1;
    }
    }
    // Reached only for a value outside the enum.
    return 0;
}

template <class Visit>
void ForEachBombPoint(float x, float y, Bomb kind, Visit visit)
{
    const float X = x * 0.005f;
    // Tendril cells are stretched along y: 0.003 against 0.005.
    const float Y = y * (kind == Bomb::Tendril ? 0.003f : 0.005f);
    const int32_t cx = Cell(X);
    const int32_t cy = Cell(Y);
    // Here the offsets run from the cell's own corner, 0..8192, and a neighbour's point lies at dx
    // * 8192 plus its jitter.
    const int32_t px = Near(Round((X - float(cx)) * 8192.0f));
    const int32_t py = Near(Round((Y - float(cy)) * 8192.0f));
    // index counts points across all nine cells in turn, so a type can treat alternate points
    // differently.
    int32_t index = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t a = int32_t(uint32_t(cx) + uint32_t(dx) + 33u);
            const int32_t b = int32_t(uint32_t(cy) + uint32_t(dy) + 77u);
            const int32_t count = PointCount(kind, a, b);
            uint32_t ia = uint32_t(a), ib = uint32_t(b);
            for (int32_t k = 0; k < count; ++k) {
                BombPoint p;
                p.ox = Jitter(int32_t(ia), int32_t(ib));
                p.oy = Jitter(int32_t(ib), int32_t(ia));
                p.hash = Hash(Seed(), int32_t(ia + 29319781u), int32_t(ib + 6634403u));
                const int64_t ex = int64_t(px) - (int64_t(dx) * 8192 + p.ox);
                const int64_t ey = int64_t(py) - (int64_t(dy) * 8192 + p.oy);
                p.d2 = ex * ex + ey * ey;
                visit(p, index++);
                ia += 26323599u;
                ib += 37024249u;
            }
        }
    }
}

// One cell, squared: in the bounded types, points farther than a cell add nothing.
constexpr int64_t kReach2 = int64_t(8192) * 8192;

int32_t SoftObject(float x, float y)
{
    int64_t sum = 0;
    ForEachBombPoint(x, y, Bomb::SoftObject, [&](const BombPoint& p, int32_t) {
        if (p.d2 >= kReach2) return;
        // A cosine bump of 5632 at the point that falls to 0 one cell away; the sum of overlapping
        // bumps is capped at 65535.
        sum += Round(std::cos(std::sqrt(float(p.d2)) / 8192.0f * kPi) * 2816.0f + 2816.0f);
    });
    return sum > 65535 ? 65535 : int32_t(sum);
}

int32_t CaramelBomb(float x, float y)
{
    int32_t v = 0;
    ForEachBombPoint(x, y, Bomb::Caramel, [&](const BombPoint& p, int32_t) {
        if (p.d2 >= kReach2) return;
        const int32_t c = Round(std::exp(-float(p.d2) / 8000000.0f) * 65535.0f);
        // Each Gaussian is folded against the running value by absolute difference, so overlaps
        // form bands.
        v = std::abs(v - c);
    });
    return v;
}

int32_t TendrilBomb(float x, float y)
{
    const gCNoiseSeed n = Noise();
    const uint32_t bx = uint32_t(Round(9024.0f * x));
    const uint32_t by = uint32_t(Round(8023.0f * y));
    int64_t v = 65535;
    ForEachBombPoint(x, y, Bomb::Tendril, [&](const BombPoint& p, int32_t index) {
        if (p.d2 >= kReach2) return;
        // Fractal noise read at the pixel shifted by the point's offsets; odd-indexed points take
        // a quarter of it and even ones half.
        uint32_t t = n.FractalNoise(int32_t(bx + 137u * uint32_t(p.ox)), int32_t(by + 31u * uint32_t(p.oy)));
        t = (index & 1) ? t >> 2 : t >> 1;
        // Weighted by 65535 - d2 / 1024, which falls to about 0 at the edge of reach; a value
        // driven below 0 is reflected.
        v -= (int64_t(t) * (65535 - (p.d2 >> 10))) >> 16;
        if (v < 0) v = -v;
    });
    return int32_t(v);
}

int32_t Corpuscles(float x, float y)
{
    int64_t v = 0;
    ForEachBombPoint(x, y, Bomb::Corpuscles, [&](const BombPoint& p, int32_t index) {
        // Radius 4096..8191: the 0x1000 bit keeps each one at least half a cell.
        const int64_t r = int64_t(((p.hash >> 4) & 0xFFFu) | 0x1000u);
        if (p.d2 >= r * r) return;
        const int64_t t = Round(65536.0 * double(p.d2) / double(r * r));
        // t is the squared distance as a fraction of r squared, in 65536ths. f is a ring that
        // peaks at t = 32768 with 32768 * 32768 / 2^17 = 8192.
        int64_t f = ((65536 - t) * t) >> 17;
        if (index & 1) f >>= 1;
        // Each ring closes part of the gap to 65535, so v never passes it.
        v = v + (((65535 - v) * f) >> 16);
    });
    return int32_t(v);
}

int32_t RainBomb(float x, float y)
{
    int64_t sum = 0;
    ForEachBombPoint(x, y, Bomb::Rain, [&](const BombPoint& p, int32_t) {
        // Radius 4096..12287.
        const int64_t r = int64_t(((p.hash >> 3) & 0x1FFFu) + 4096u);
        if (p.d2 >= r * r) return;
        const int64_t t = Round(65536.0 * double(p.d2) / double(r * r));
        const int64_t h = ((65536 - t) * (65536 - t)) >> 16;
        const int64_t wave =
            Round(std::sin((float(r) - std::sqrt(float(p.d2))) / 256.0f) * 134213632.0f / float(r));
        // h = (1 - t)^2 damps the ripple toward the rim; the sum is signed, and the result is
        // centred on 0x7FFF.
        sum += (h * ((h * ((wave * t) >> 16)) >> 16)) >> 15;
    });
    return int32_t(sum + 0x7FFF);
}

// In type order; gNoiseTypeFunction indexes it directly.
constexpr gNoiseFunction kNoiseFunctions[kNoiseTypeCount] = {
    Checkers,     EggCarton,     SimpleNoise,  CloudNoise,    Turbulence,       MarbleNoise,        Swirls,
    Bunched,      Bubbles,       SparseBubbles, Dimples,      Circles,          PerlinNoise,        PerlinClouds,
    PerlinTurbulence, PerlinMarbleStripe, PerlinPerlin, Spirals, LogSpirals,    Caustics,           SineCaustics,
    Zebresque,    Voronoi,       VoronoiPlates, Fissures,     Crackles,         Weave,              CircularWave,
    SineWave,     Bricks,        Facets,       SmoothFacets,  SoftObject,       CaramelBomb,        TendrilBomb,
    Corpuscles,   RainBomb,      Balls,
};

// ---- blends -------------------------------------------------------------------------------------

inline void Store(uint16_t* value, uint32_t op, uint32_t amount)
{
    // A linear mix by amount in 65536ths. With amount 32768, c = 1000 and op = 3000: (32768000 +
    // 98304000) >> 16 = 2000. Amount 0 keeps c, and 65536 gives op.
    const uint32_t c = *value;
    *value = uint16_t((uint64_t(65536u - amount) * c + uint64_t(amount) * op) >> 16);
}

template <uint32_t (*Op)(uint32_t c, uint32_t a)>
void BlendWith(uint16_t* value, uint32_t intensity, uint32_t amount)
{
    // amount is capped at 65536 and the intensity cut to 16 bits before the operation.
    Store(value, Op(*value, intensity & 0xFFFFu), amount > 65536u ? 65536u : amount);
}

uint32_t OpMix(uint32_t, uint32_t a) { return a; }
// Saturates at 65535.
uint32_t OpAdd(uint32_t c, uint32_t a) { return a + c > 65535u ? 65535u : a + c; }
uint32_t OpSubtract(uint32_t c, uint32_t a) { return a < c ? c - a : 0u; }
uint32_t OpMultiply(uint32_t c, uint32_t a) { return (a * c) >> 16; }
uint32_t OpDifference(uint32_t c, uint32_t a) { return c > a ? c - a : a - c; }
uint32_t OpInverseDifference(uint32_t c, uint32_t a) { return 65535u - OpDifference(c, a); }
uint32_t OpMax(uint32_t c, uint32_t a) { return a > c ? a : c; }
uint32_t OpMin(uint32_t c, uint32_t a) { return a < c ? a : c; }
uint32_t OpOverlay(uint32_t c, uint32_t a)
{
    // Below the middle, multiply doubled; above it, screen doubled.
    return c <= 0x7FFFu ? (a * c) >> 15 : 65535u - (((65535u - a) * (65535u - c)) >> 15);
}

// The average shifts its two products separately.
void BlendAverage(uint16_t* value, uint32_t intensity, uint32_t amount)
{
    if (amount > 65536u) amount = 65536u;
    const uint32_t c = *value;
    // Example with amount 32768, c = 1 and intensity 2: op = 1 and both halves shift to 0, where
    // Store would give 1.
    const uint32_t op = ((intensity & 0xFFFFu) + c) >> 1;
    *value = uint16_t((((65536u - amount) * uint64_t(c)) >> 16) + ((uint64_t(amount) * op) >> 16));
}

// Replace ignores amount.
void BlendReplace(uint16_t* value, uint32_t intensity, uint32_t) { *value = uint16_t(intensity & 0xFFFFu); }

} // namespace

// The first entry names no type and the last names the count, so type t is named by entry t + 1.
const char* const gNoiseTypeNames[kNoiseTypeCount + 2] = {
    "No Noise",      "Checkers",       "Egg Carton",        "Simple Noise",   "Cloud Noise",
    "Turbulence",    "Marble Noise",   "Swirls",            "Bunched",        "Bubbles",
    "Sparse Bubbles", "Dimples",       "Circles",           "Perlin Noise",   "Perlin Clouds",
    "Perlin Turbulence", "Perlin Marble Stripe", "Perlin Perlin", "Spirals",  "Log Spirals",
    "Caustics",      "Sine Caustics",  "Zebresque",         "Voronoi",        "Voronoi Plates",
    "Fissures",      "Crackles",       "Weave",             "Circular Wave",  "Sine Wave",
    "Bricks",        "Facets",         "Smooth Facets",     "Soft Object",    "Caramel Bomb",
    "Tendril Bomb",  "Corpuscles",     "Rain Bomb",         "Balls",          "Noise Count",
};

gNoiseFunction gNoiseTypeFunction(int32_t type)
{
    // Out-of-range types give null.
    if (type < 0 || type >= kNoiseTypeCount) return nullptr;
    return kNoiseFunctions[type];
}

gNoiseBlendFunction gGetNoiseBlendFunction(int32_t mode)
{
    switch (mode) {
    case 0: return BlendWith<OpMix>;
    case 1: return BlendWith<OpAdd>;
    case 2: return BlendWith<OpSubtract>;
    case 3: return BlendWith<OpMultiply>;
    case 4: return BlendWith<OpDifference>;
    case 5: return BlendWith<OpInverseDifference>;
    case 6: return BlendAverage;
    case 7: return BlendWith<OpMax>;
    case 8: return BlendWith<OpMin>;
    case 9: return BlendWith<OpOverlay>;
    case 10:
    // Modes 10 and 11 have no blend; any other mode outside 0..9, negative ones included,
    // replaces.
    case 11: return nullptr;
    default: return BlendReplace;
    }
}

// A lattice value as a float in 0..1.
float gNoiseLatticeValue(int32_t i, int32_t j) { return float(Value(Seed(), i, j)) / 65535.0f; }

uint32_t gNoiseValue1D(int32_t x)
{
    // The high 16 bits pick the lattice point and the low 16 the place between it and the next.
    // The hashes at i and i + 1 (wrapping at the int32 end) are blended through the cubic edge.
    const int32_t i = x >> 16;
    const uint32_t s = Seed();
    const uint32_t v0 = Fold16(RowHash(s, i));
    const uint32_t v1 = Fold16(RowHash(s, int32_t(uint32_t(i) + 1u)));
    return Lerp(v0, v1, F(uint32_t(x) & 0xFFFFu));
}

uint32_t gPerlinNoise(float x, float y)
{
    // Scaled by 204, then split into a cell of 32768 units (ix, iy) and a 15-bit place within it
    // (fx, fy).
    const int32_t X = Round(x * 204.0f);
    const int32_t Y = Round(y * 204.0f);
    const int32_t ix = X >> 15;
    const int32_t iy = Y >> 15;
    const int32_t fx = X & 0x7FFF;
    const int32_t fy = Y & 0x7FFF;
    const uint32_t s = Seed();
    auto g = [s](int32_t i, int32_t j) -> const gCNoiseGradient& {
        // Each corner's gradient comes from a 12-bit slice of its hash.
        return gNoiseGradients[Fold16(Hash(s, i, j)) & 0xFFFu];
    };
    auto corner = [](const gCNoiseGradient& gr, int32_t ux, int32_t uy) {
        // The dot product of gradient and offset, shifted down by 15 and centred on 0x7FFF.
        return uint32_t(((gr.x * ux + gr.y * uy) >> 15) + 0x7FFF);
    };
    const int32_t ix1 = int32_t(uint32_t(ix) + 1u);
    const int32_t iy1 = int32_t(uint32_t(iy) + 1u);
    const uint32_t q00 = corner(g(ix, iy), fx, fy);
    const uint32_t q10 = corner(g(ix1, iy), fx - 0x7FFF, fy);
    const uint32_t q01 = corner(g(ix, iy1), fx, fy - 0x7FFF);
    const uint32_t q11 = corner(g(ix1, iy1), fx - 0x7FFF, fy - 0x7FFF);
    // Doubling the 15-bit place gives the 16-bit input the cubic edge takes.
    const uint32_t sx = F(uint32_t(2 * fx));
    const uint32_t sy = F(uint32_t(2 * fy));
    // Blends along x on both rows, then between the two rows along y.
    const uint32_t row0 = (q00 + (((q10 - q00) * sx) >> 16)) & 0xFFFFu;
    const uint32_t row1 = (q01 + (((q11 - q01) * sx) >> 16)) & 0xFFFFu;
    return row0 + (((row1 - row0) * sy) >> 16);
}
