// Head pickup: before every dab the head carried to the end of the previous dab becomes the start head,
// and the end head is refilled from the cells under it and smoothed; while the dab is drawn each cell
// reads the paint it receives from between the two heads.
#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/gCornerColours.h"
#include "app/tools/engine/CHeadSlotWindow.h"
#include "app/tools/engine/CToolBase.h"

namespace {

// The canvas paint under a point between four cells (reading order), weights 0..255.
CPaintCell BilinearCell(const CPaintCell c[4], int32_t fx, int32_t fy)
{
    // The weights run 0..255 per cell: each amount is blended across the top pair and the bottom
    // pair by fx, and then between those two results by fy.
    const auto mix = [fx, fy](int32_t v00, int32_t v10, int32_t v01, int32_t v11) {
        return gLerp256(gLerp256(v00, v10, fx), gLerp256(v01, v11, fx), fy);
    };
    CPaintCell out;
    // The colour goes through the same corner order and weights. Fields of the cell not set here
    // keep their default values.
    out.colour = gInterpolateCorners(c[0].colour, c[1].colour, c[2].colour, c[3].colour, fx, fy);
    out.thickness = uint16_t(mix(c[0].thickness, c[1].thickness, c[2].thickness, c[3].thickness));
    out.wetness = uint16_t(mix(c[0].wetness, c[1].wetness, c[2].wetness, c[3].wetness));
    out.shine = uint8_t(mix(c[0].shine, c[1].shine, c[2].shine, c[3].shine));
    out.colourValue = uint8_t(mix(c[0].colourValue, c[1].colourValue, c[2].colourValue, c[3].colourValue));
    return out;
}

// Reads single cells of a map, keeping the tile of the last read locked: the slots of a head lie a
// cell or so apart, so most reads stay in one tile. Absent tiles read as empty cells and are not
// created.
class CellReader {
public:
    // With no map, columns_ stays 0 and no tile is ever acquired, so every read returns an empty
    // cell.
    explicit CellReader(CPaintCellMap* map) : map_(map), columns_(map ? map->GridColumns() : 0) {}
    ~CellReader() { Release(); }
    CellReader(const CellReader&) = delete;
    CellReader& operator=(const CellReader&) = delete;

    CPaintCell At(int32_t x, int32_t y)
    {
        const int32_t index = CPaintCellMap::TileIndexOf(x, y, columns_);
        // index_ starts at -1, so the first read always locks a tile; later reads relock only when
        // the point moves into another tile.
        if (index != index_) {
            Release();
            index_ = index;
            Acquire();
        }
        // Reached when the tile index is out of range, the map has no such tile, or locking
        // failed.
        if (!cells_) return CPaintCell{};
        // x and y are masked to their position inside the tile, whose rows are kTileSize cells
        // long.
        return cells_[(y & CPaintCellMap::kTileMask) * CPaintCellMap::kTileSize + (x & CPaintCellMap::kTileMask)];
    }

private:
    void Acquire()
    {
        tile_ = map_ && index_ >= 0 && index_ < map_->TileCount() ? map_->GetTile(index_, true) : nullptr;
        void* p = nullptr;
        if (tile_ && tile_->LockAll(&p) == 0 && p) cells_ = static_cast<const CPaintCell*>(p);
    }
    void Release()
    {
        // Only a tile whose cells were obtained is unlocked. The destructor calls this, so the
        // last tile is released when the reader goes out of scope.
        if (cells_) (void)tile_->UnlockAll();
        cells_ = nullptr;
        tile_ = nullptr;
    }

    CPaintCellMap* map_ = nullptr;
    int32_t columns_ = 0;
    int32_t index_ = -1;
    CPaintCellMap::CPaintCellTile* tile_ = nullptr;
    const CPaintCell* cells_ = nullptr;
};

// A coordinate truncated toward zero, or false when it lies beyond any canvas.
bool Truncate(float v, int32_t* out)
{
    // NaN fails both comparisons and is rejected. The bounds are ±2^31, and every float strictly
    // inside them fits an int32_t.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return false;
    *out = int32_t(v);
    return true;
}

// A head colour as four 16-bit lanes (alpha, red, green, blue), each byte x 257.
struct Lanes {
    uint32_t a = 0, r = 0, g = 0, b = 0;
    // Multiplying by 257 maps 255 to 65535 exactly. Narrow undoes it: 200 becomes 51400, and 51400
    // >> 8 gives 200 again.
    explicit Lanes(uint32_t c = 0)
        : a(((c >> 24) & 255) * 257), r(((c >> 16) & 255) * 257), g(((c >> 8) & 255) * 257), b((c & 255) * 257)
    {
    }
    uint32_t Narrow() const { return (a >> 8) << 24 | (r >> 8) << 16 | (g >> 8) << 8 | (b >> 8); }
};

// Two colours averaged by their alphas, the alpha halved: one tap pair of the head's [1 2 1] filter.
Lanes Mix(const Lanes& p, const Lanes& q)
{
    // When both are painted, each colour lane is weighted by its alpha, and the new alpha is the
    // mean of the two. Example: alphas 65535 and 32896 give out.a = 98431 >> 1 = 49215.
    if (p.a && q.a) {
        const uint64_t sum = uint64_t(p.a) + q.a;
        const auto lane = [&](uint32_t pv, uint32_t qv) {
            return uint32_t((uint64_t(pv) * p.a + uint64_t(qv) * q.a) / sum);
        };
        Lanes out;
        out.r = lane(p.r, q.r);
        out.g = lane(p.g, q.g);
        out.b = lane(p.b, q.b);
        out.a = uint32_t(sum >> 1);
        return out;
    }
    // When only one is painted, its colour is kept with half its alpha. When neither is, the
    // result is all zero.
    Lanes out = p.a ? p : (q.a ? q : Lanes());
    out.a >>= 1;
    return out;
}

// Smooths one of a slot's amounts from its neighbours; a slot without paint takes half its one painted
// neighbour's load but all of its shine and colour value (halve = true for the load).
uint32_t SmoothAmount(uint32_t prev, uint32_t cur, uint32_t next, bool prevPainted, bool curPainted, bool nextPainted,
                      bool halve)
{
    // A painted slot gets (prev + 2 cur + next) / 4 when both neighbours are painted, or
    // (neighbour + 2 cur) / 3 when one is. Example: cur 100 and painted prev 40 give 240 / 3 = 80.
    // "Painted" comes from the alpha, not from the amount itself.
    if (curPainted) {
        if (prevPainted && nextPainted) return uint32_t((uint64_t(next) + 2 * uint64_t(cur) + prev) >> 2);
        if (prevPainted || nextPainted) return uint32_t((uint64_t(prevPainted ? prev : next) + 2 * uint64_t(cur)) / 3);
        return cur;
    }
    // An unpainted slot takes the mean of two painted neighbours.
    if (prevPainted && nextPainted) return uint32_t((uint64_t(next) + prev) >> 1);
    if (prevPainted || nextPainted) {
        const uint32_t q = prevPainted ? prev : next;
        return halve ? q >> 1 : q;
    }
    return cur;
}

// The paint of one head averaged over a window of slots, weighted by coverage.
struct HeadAverage {
    double a = 0.0, r = 0.0, g = 0.0, b = 0.0, thickness = 0.0, shine = 0.0, colourValue = 0.0;

    HeadAverage() = default;
    HeadAverage(const CHeadSample* head, const CHeadSlotWindow& window)
    {
        double n = 0.0;
        // Colour and thickness are weighted by alpha times the window weight. Shine and colour
        // value are weighted by the window weight only, and only from painted slots. n counts
        // every slot, including unpainted ones.
        window.ForEach([&](int32_t slot, double weight) {
            const CHeadSample& s = head[slot];
            const double aw = double(s.colour >> 24) * weight;
            if (aw != 0.0) {
                a += aw;
                r += double((s.colour >> 16) & 255) * aw;
                g += double((s.colour >> 8) & 255) * aw;
                b += double(s.colour & 255) * aw;
                thickness += double(s.thickness) * aw;
                shine += double(s.shine) * weight;
                colourValue += double(s.colourValue) * weight;
            }
            n += weight;
        });
        // r, g, b and thickness become alpha-weighted means, while a, shine and colour value are
        // divided by the total weight, so unpainted slots thin them out. A window with no paint
        // leaves every field at zero.
        if (a != 0.0 && n != 0.0) {
            r /= a;
            g /= a;
            b /= a;
            thickness /= a;
            a /= n;
            shine /= n;
            colourValue /= n;
        }
    }

    // The colour channels are left alone; only the amounts of paint are scaled.
    void ScaleAmounts(double f)
    {
        a *= f;
        thickness *= f;
        shine *= f;
        colourValue *= f;
    }
};

} // namespace

void CToolBase::PickupCycle(CToolCanvas* canvas, CStrokeContext* context)
{
    // OnBeforePickup runs for every tool, even one that picks up no paint. Sampling must come
    // before ProcessHead, which smooths what sampling wrote into the end head.
    OnBeforePickup();
    if (!PicksUpPaint()) return;
    SampleHead(canvas, context);
    ProcessHead();
}

// This body leaves the slot unchanged, so the end head keeps the paint that was copied into the
// start head.
void CToolBase::OnPickupSample(const CPaintCell*, CHeadSample*, int32_t) {}

void CToolBase::SampleHead(CToolCanvas* canvas, CStrokeContext* context)
{
    // The copy happens before the early return. So a dab whose head is not sampled starts and ends
    // with the same head.
    std::copy(std::begin(mCurrentDab.mHead), std::end(mCurrentDab.mHead), std::begin(mPreviousDab.mHead));
    const gCFPoint left = mCurrentDab.mLeftEdge;
    const gCFPoint e = mCurrentDab.mRightEdge - left;
    // A head shorter than about 1.001 cells is not sampled.
    if (std::sqrt(double(e.x) * e.x + double(e.y) * e.y) - 1.0 < 0.001) return; // a head of about one cell

    CPaintCellMap* map = context && context->cells ? context->cells->map : nullptr;
    // The cells are read inside the map even if the canvas claims more.
    const int32_t w = map && canvas ? std::min(canvas->GetWidth(), map->Width()) : 0;
    const int32_t h = map && canvas ? std::min(canvas->GetHeight(), map->Height()) : 0;
    CellReader cells(map);
    CPaintCell corners[4];
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        // While mHeadReversed is set, slot positions are counted from the far end of the head,
        // which keeps each slot's paint on the same physical side after the head is flipped.
        const int32_t index = mHeadReversed ? kHeadSlots - 1 - i : i;
        CHeadSample* slot = &mCurrentDab.mHead[index];
        // Positions step 1/120 of the edge vector from the left edge. Example: on a 60-cell edge,
        // slots lie half a cell apart.
        const gCFPoint q{float(double(left.x) + double(e.x) * i / 120.0),
                         float(double(left.y) + double(e.y) * i / 120.0)};
        int32_t x = 0, y = 0;
        // The limits w - 1 and h - 1 keep the x + 1 and y + 1 neighbours inside the map. A slot
        // outside them is still passed to the hook, with a null cell.
        if (!Truncate(q.x, &x) || !Truncate(q.y, &y) || x < 0 || y < 0 || x >= w - 1 || y >= h - 1) {
            OnPickupSample(nullptr, slot, index);
            continue;
        }
        corners[0] = cells.At(x, y);
        corners[1] = cells.At(x + 1, y);
        corners[2] = cells.At(x, y + 1);
        corners[3] = cells.At(x + 1, y + 1);
        // The fraction of a cell in 1/256ths. Example: q.x = 10.3 gives 2636, and 2636 & 255 = 76.
        const int32_t fx = int32_t(q.x * 256.0f) & 255;
        const int32_t fy = int32_t(q.y * 256.0f) & 255;
        const CPaintCell sample = BilinearCell(corners, fx, fy);
        OnPickupSample(&sample, slot, index);
    }
}

void CToolBase::ProcessHead()
{
    // Every slot is smoothed from its neighbours' unsmoothed values, so each result does not
    // depend on the order in which slots are processed.
    CHeadSample old[kHeadSlots];
    std::copy(std::begin(mCurrentDab.mHead), std::end(mCurrentDab.mHead), old);
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        // At either end the missing neighbour is the slot itself, which takes its place in the
        // weights.
        const CHeadSample& prev = old[i > 0 ? i - 1 : 0];
        const CHeadSample& cur = old[i];
        const CHeadSample& next = old[i < kHeadSlots - 1 ? i + 1 : kHeadSlots - 1];
        const bool pp = (prev.colour >> 24) != 0;
        const bool cp = (cur.colour >> 24) != 0;
        const bool np = (next.colour >> 24) != 0;
        CHeadSample& out = mCurrentDab.mHead[i];
        // The inner Mix averages next and prev, and the outer one averages that with cur, giving
        // alpha weights of 1/4, 1/2 and 1/4. Example: a lone painted slot with alpha 255 keeps
        // 65535 >> 1 = 32767, which narrows to 127.
        out.colour = Mix(Mix(Lanes(next.colour), Lanes(prev.colour)), Lanes(cur.colour)).Narrow();
        out.load = uint16_t(SmoothAmount(prev.load, cur.load, next.load, pp, cp, np, true));
        out.shine = SmoothAmount(prev.shine, cur.shine, next.shine, pp, cp, np, false);
        out.colourValue = SmoothAmount(prev.colourValue, cur.colourValue, next.colourValue, pp, cp, np, false);
    }
}

void CToolBase::CellFromHead(CPaintCell* out, float* profileOut, float along, float across, float width) const
{
    const CHeadSample* start = mPreviousDab.mHead;
    const CHeadSample* end = mCurrentDab.mHead;
    // c is the number of head slots per unit of width. across runs 0..1 over slots 0..119, and
    // along runs 0..1 from the start head to the end head.
    const float c = float(kHeadSlots) / width;
    const float p = across * 119.0f;
    float profile = 0.0f;
    if (c <= 1.0f) {
        // The result is read as a slot number in the upper bits and a 1/256 fraction in the low
        // byte.
        const int32_t k = CHeadSlotWindow::LerpIndex(p);
        const int32_t i = k >> 8;
        const int32_t fx = k & 255;
        // along is turned into a weight of 0..255; along = 1 gives 255.
        const int32_t wa = std::clamp(gLayerRound(double(along) * 255.0), 0, 255);
        // The profile is interpolated between slots i and i + 1 by fx / 255, while the amounts
        // below use fx / 256.
        profile = float(double(mHeadProfile[i].first) +
                        (double(mHeadProfile[i + 1].first) - double(mHeadProfile[i].first)) * fx / 255.0);
        const CHeadSample& s0 = start[i];
        const CHeadSample& s1 = start[i + 1];
        const CHeadSample& e0 = end[i];
        const CHeadSample& e1 = end[i + 1];
        const auto mix = [fx, wa](int64_t v00, int64_t v10, int64_t v01, int64_t v11) {
            const auto lerp = [](int64_t a, int64_t b, int64_t f) { return a + (((b - a) * f) >> 8); };
            return lerp(lerp(v00, v10, fx), lerp(v01, v11, fx), wa);
        };
        if (out) {
            out->colour = gInterpolateCorners(s0.colour, s1.colour, e0.colour, e1.colour, fx, wa);
            // A cell whose blended alpha is zero gets no thickness.
            out->thickness =
                out->Alpha() == 0 ? 0 : uint16_t(mix(s0.thickness, s1.thickness, e0.thickness, e1.thickness));
            out->shine = uint8_t(mix(s0.shine, s1.shine, e0.shine, e1.shine) & 255);
            out->colourValue = uint8_t(mix(s0.colourValue, s1.colourValue, e0.colourValue, e1.colourValue) & 255);
        }
    } else {
        // When c is above 1, the window covers c slots centred on p, clipped to 0..120, and the
        // profile is averaged over it.
        const float e = c * 0.5f;
        const float lo = std::max(0.0f, p - e);
        const float hi = std::min(120.0f, p + e);
        CHeadSlotWindow window;
        window.Set(lo, hi);
        double sum = 0.0;
        window.ForEach([&](int32_t slot, double weight) { sum += double(mHeadProfile[slot].first) * weight; });
        profile = float(sum / double(c));
        if (out) {
            HeadAverage s(start, window);
            HeadAverage t(end, window);
            const double f = 1.0 - double(along);
            HeadAverage m; // nothing when neither head carries paint here
            // If only the start head carries paint here, its paint fades out as along grows. If
            // only the end head does, its paint fades in. If both do, every field is blended with
            // weight 1 - along on the start head.
            if (t.a == 0.0 && s.a != 0.0) {
                m = s;
                m.ScaleAmounts(f);
            } else if (s.a == 0.0 && t.a != 0.0) {
                m = t;
                m.ScaleAmounts(along);
            } else if (s.a != 0.0 && t.a != 0.0) {
                const auto blend = [f](double ev, double sv) { return ev + (sv - ev) * f; };
                m.a = blend(t.a, s.a);
                m.r = blend(t.r, s.r);
                m.g = blend(t.g, s.g);
                m.b = blend(t.b, s.b);
                m.thickness = blend(t.thickness, s.thickness);
                m.shine = blend(t.shine, s.shine);
                m.colourValue = blend(t.colourValue, s.colourValue);
            }
            // Every average is rounded and masked to one byte, or to the thickness field. A cell
            // with neither head painted ends up fully transparent with no thickness.
            const uint32_t alpha = uint32_t(gLayerRound(m.a)) & 255;
            out->colour = alpha << 24 | (uint32_t(gLayerRound(m.r)) & 255) << 16 |
                          (uint32_t(gLayerRound(m.g)) & 255) << 8 | (uint32_t(gLayerRound(m.b)) & 255);
            out->thickness = gLayerRound(m.a) == 0 ? 0 : uint16_t(gLayerRound(m.thickness));
            out->shine = uint8_t(gLayerRound(m.shine) & 255);
            out->colourValue = uint8_t(gLayerRound(m.colourValue) & 255);
        }
    }
    if (profileOut) *profileOut = profile;
}
