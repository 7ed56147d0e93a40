#pragma once
// CGradient: a colour ramp of points at positions from 0 to 1, turned on demand into a lookup table
// of 4096 colours. It knows nothing of geometry: callers map pixels to positions and sample it. In
// 16-bit grey mode the table holds (alpha << 24) | a 16-bit grey level instead of ARGB.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCResourceObject.h"

class gCStream;
class gCResIndex;

class CGradient : public gCResourceObject {
public:
    static constexpr uint32_t kTypeCode = 0x67726164u; // "grad"
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kTableSize = 4096;

    struct Point {
        uint32_t colour = 0xFF000000u;
        float position = 0.0f;
    };

    // How colours run between points.
    enum eCurve : int32_t { kCurveEased = -1, kCurveLinear = 0, kCurveSpline = 1 };

    // Points [(from, 0.0), (to, 1.0)]; the system's gradients run opaque black to opaque white.
    CGradient(uint32_t from = 0xFF000000u, uint32_t to = 0xFFFFFFFFu);
    ~CGradient() override;
    CGradient(const CGradient&) = delete;
    CGradient& operator=(const CGradient&) = delete;

    // A new black-to-white gradient loaded by name; null on failure.
    static CGradient* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    [[nodiscard]] virtual int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index);
    [[nodiscard]] virtual int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index);
    // The stored form: "grad", version 1, grey16, curve, count, then {position, colour} per point.
    // A failed read leaves the gradient as it was.
    [[nodiscard]] virtual int32_t Read(gCStream* stream);
    [[nodiscard]] virtual int32_t Write(gCStream* stream);
    // Resource data: int32 count, then {int32 colour, float position} per item, added to the points.
    [[nodiscard]] virtual int32_t ReadItems(gCStream* stream);

    // Places a point; returns its index, or -1 when it was not placed.
    int32_t SetPoint(uint32_t colour, float position);
    // Gives point index another colour in place (the table follows on next use); false outside the list.
    bool RecolourPoint(int32_t index, uint32_t colour)
    {
        if (index < 0 || index >= points.Count()) return false;
        points[index].colour = colour;
        dirty = 1;
        return true;
    }
    // Copies points, grey mode and curve (not the table); 5 leaves this gradient as it was.
    [[nodiscard]] int32_t CopyFrom(const CGradient& other);

    // The table, rebuilt first when a change made it stale.
    const uint32_t* GetTable();
    void BuildTable();
    // The colour at position out of length (0 <= position < length).
    uint32_t* Sample(uint32_t* out, int32_t position, int32_t length);
    // v counts 1/256 steps of the table: entry v >> 8 interpolated toward the next by (v & 0xFF) / 256.
    uint32_t* SampleFine(uint32_t* out, uint32_t v);

    int32_t GetGrey16() const { return grey16; }
    void SetGrey16(int32_t on)
    {
        grey16 = on ? 1 : 0;
        dirty = 1;
    }
    int32_t GetCurve() const { return curve; }
    void SetCurve(int32_t newCurve)
    {
        curve = newCurve;
        dirty = 1;
    }
    const gCArray<Point>& GetPoints() const { return points; }
    bool IsDirty() const { return dirty != 0; }

    // In grey mode a colour enters the table as its key: alpha on top, (R + G + B) / 3 * 257 below.
    static uint32_t GreyKey(uint32_t colour);

private:
    // Whether positions never decrease along the list; recomputed after a wholesale change.
    void NoteOrder();

    void FillSegment(int32_t from, int32_t n, uint32_t start, uint32_t end, uint32_t next);
    uint32_t Step(int32_t j, int32_t n, uint32_t start, uint32_t end, uint32_t next) const;

    // Entry 4096 is a spare that stays 0: the upper neighbour of entry 4095 when sampling finely.
    uint32_t table[kTableSize + 1] = {};
    gCArray<Point> points;
    int32_t dirty = 1;
    int32_t grey16 = 0;
    int32_t curve = kCurveLinear;
    // Positions never decrease along the list: the walk of SetPoint can then be a binary search,
    // which finds the same index (the first point at or above the position).
    bool ordered_ = true;
};
