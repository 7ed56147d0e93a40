/*
 * Keeps a gradient's points, loads and stores them in two stream layouts, and turns them into the
 * 4096-entry table that sampling reads. Changes to points, grey mode or curve set dirty, and
 * GetTable, Sample and SampleFine then rebuild the table first. BuildTable walks the points in
 * list order, maps each position to an index, and has FillSegment and Step fill the run between
 * neighbours by the chosen curve. Read and CopyFrom build a complete new list before replacing the
 * old one and then recompute ordered_, while SetPoint and ReadItems change the list one point at a
 * time. In grey mode every colour is first reduced to its GreyKey.
 */
#include "framework/imaging/CGradient.h"

#include <cmath>
#include <cstring>

#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t kLastEntry = CGradient::kTableSize - 1;

inline int32_t Byte(uint32_t c, int shift) { return int32_t((c >> shift) & 0xFFu); }

inline int32_t Clamp(int32_t v, int32_t high) { return v < 0 ? 0 : (v > high ? high : v); }

// The table index of a position: position x 4095 to the nearest integer (ties to even), kept within
// the table so that points outside 0..1 cannot reach past it.
int32_t IndexOf(float position)
{
    // Example: position 0.5 gives 2047.5, which rounds to the even 2048.
    const float scaled = position * 4095.0f;
    if (!(scaled > 0.0f)) return 0; // also NaN
    if (scaled >= 4095.0f) return kLastEntry;
    return int32_t(std::nearbyint(scaled));
}

// One Catmull-Rom style component with the first control point doubled.
int32_t SplineComponent(int32_t p1, int32_t p2, int32_t p3, float x, int32_t high)
{
    // With p0 equal to p1, the polynomial gives p1 at x = 0 and p2 at x = 1, so each segment
    // starts and ends exactly at its own two colours. Between them it can overshoot, which the
    // clamp to high absorbs.
    const int32_t p0 = p1;
    const float v = 0.5f * (float(2 * p1) + float(p2 - p0) * x + float(2 * p0 - 5 * p1 + 4 * p2 - p3) * x * x +
                            float(3 * p1 - p0 - 3 * p2 + p3) * x * x * x);
    return Clamp(int32_t(std::nearbyint(v)), high);
}

} // namespace

CGradient::CGradient(uint32_t from, uint32_t to)
{
    SetTypeCode(kTypeCode);
    // If the allocation fails, the list stays empty, and SetPoint's empty-list branch later
    // accepts the first point.
    if (points.SetCount(2) == kResultSuccess) {
        points[0] = Point{from, 0.0f};
        points[1] = Point{to, 1.0f};
    }
}

CGradient::~CGradient() { points.Release(); }

CGradient* CGradient::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    if (!name) return nullptr;
    // Loaded items are added to these two end points: items at 0 or at 1 replace them, and others
    // are inserted between them.
    CGradient* gradient = new CGradient(kOpaqueBlack, kOpaqueWhite);
    if (!gradient) return nullptr;
    if (gradient->LoadByName(*name, file, index) != kResultSuccess) {
        delete gradient;
        return nullptr;
    }
    return gradient;
}

int32_t CGradient::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    // A nonzero result from locating the resource is passed on, and the items are not read.
    if (int32_t rc = LocateByName(name, file, index)) return rc;
    return ReadItems(file);
}

int32_t CGradient::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    if (int32_t rc = LocateById(id, file, index)) return rc;
    return ReadItems(file);
}

uint32_t CGradient::GreyKey(uint32_t colour)
{
    // Example: 0x80FF0000 averages to 85, and 85 x 257 = 0x5555, giving 0x80005555. Bits 16 to 23
    // stay zero.
    const uint32_t grey = (uint32_t(Byte(colour, 16)) + uint32_t(Byte(colour, 8)) + uint32_t(Byte(colour, 0))) / 3u;
    return (colour & 0xFF000000u) | (grey * 257u);
}

int32_t CGradient::Read(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    uint32_t type = 0;
    if (int32_t rc = stream->ReadUInt32(&type)) return rc;
    if (type != kTypeCode) return kResultBadParameter;
    int32_t version = 0;
    if (int32_t rc = stream->ReadInt32(&version)) return rc;
    if (version != kVersion) return kResultBadParameter;
    int32_t newGrey16 = 0, newCurve = 0, count = 0;
    if (int32_t rc = stream->ReadBool32(&newGrey16)) return rc;
    if (int32_t rc = stream->ReadInt32(&newCurve)) return rc;
    if (int32_t rc = stream->ReadInt32(&count)) return rc;
    // A negative count would leave the gradient with no sensible point list; a count larger than
    // the stream can hold would only allocate for points that cannot be read.
    if (count < 0) return kResultBadParameter;
    const int64_t position = stream->GetPosition();
    const int64_t length = stream->GetLength();
    // Each stored point takes 8 bytes (a float and a uint32), so the remaining length bounds the
    // count before anything is allocated.
    if (position < 0 || length < position || int64_t(count) * 8 > length - position) return kResultInvalidFile;

    // Points are read into a local list, so a failure partway through returns with the old points,
    // flags and table state untouched.
    gCArray<Point> read;
    if (int32_t rc = read.SetCount(count)) return rc;
    for (Point& p : read) {
        if (int32_t rc = stream->ReadFloat(&p.position)) return rc;
        if (int32_t rc = stream->ReadUInt32(&p.colour)) return rc;
    }
    // Stored positions need not be sorted, which is why NoteOrder runs right after the move.
    points = static_cast<gCArray<Point>&&>(read);
    NoteOrder();
    grey16 = newGrey16;
    curve = newCurve;
    dirty = 1;
    return kResultSuccess;
}

int32_t CGradient::Write(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    if (int32_t rc = stream->WriteUInt32(kTypeCode)) return rc;
    if (int32_t rc = stream->WriteInt32(kVersion)) return rc;
    if (int32_t rc = stream->WriteBool32(grey16)) return rc;
    if (int32_t rc = stream->WriteInt32(curve)) return rc;
    if (int32_t rc = stream->WriteInt32(points.Count())) return rc;
    for (const Point& p : points) {
        if (int32_t rc = stream->WriteFloat(p.position)) return rc;
        if (int32_t rc = stream->WriteUInt32(p.colour)) return rc;
    }
    return kResultSuccess;
}

int32_t CGradient::ReadItems(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    int32_t count = 0;
    if (int32_t rc = stream->ReadInt32(&count)) {
        gReportError(kResultResourceRead, "Error reading number of gradient items.");
        return rc;
    }
    // A negative count reads nothing and succeeds. Items store the colour before the position, the
    // reverse of Read's layout.
    for (int32_t i = 0; i < count; ++i) {
        int32_t colour = 0;
        float position = 0.0f;
        if (int32_t rc = stream->ReadInt32(&colour)) {
            gReportError(kResultResourceRead, "Error reading gradient point colour.");
            return rc;
        }
        if (int32_t rc = stream->ReadFloat(&position)) {
            gReportError(kResultResourceRead, "Error reading gradient position.");
            return rc;
        }
        // A failure returns at once, and the items already placed stay in the list.
        if (SetPoint(uint32_t(colour), position) == -1) {
            gReportError(kResultResourceRead, "Error adding gradient point.");
            return kResultResourceRead;
        }
    }
    return kResultSuccess;
}

int32_t CGradient::SetPoint(uint32_t colour, float position)
{
    dirty = 1;
    const int32_t count = points.Count();
    if (count == 0) {
        // A list emptied by a stored form of no points has no point 0 or last point to replace.
        if (points.Add(Point{colour, position}) != kResultSuccess) return -1;
        return 0;
    }
    // The first point is replaced whatever its old position, so no new point ever lands at exactly
    // 0.
    if (position == 0.0f) {
        points[0] = Point{colour, position};
        if (count > 1 && !(points[1].position >= position)) ordered_ = false;
        return 0;
    }
    // Any position from 1 up to, but not including, 2 overwrites the last point and keeps that
    // position as given.
    if (position >= 1.0f && position < 2.0f) {
        points[count - 1] = Point{colour, position};
        if (count > 1 && !(points[count - 2].position <= position)) ordered_ = false;
        return count - 1;
    }
    // The first point at or above the position: equal takes the colour, larger gets the new point
    // inserted before it.
    int32_t i = 0;
    // A NaN position fails the self-comparison and takes the linear walk, which finds no point and
    // returns -1.
    if (ordered_ && position == position) {
        int32_t high = count;
        while (i < high) {
            const int32_t middle = i + (high - i) / 2;
            if (points[middle].position < position) i = middle + 1;
            else high = middle;
        }
    } else {
        while (i < count && !(points[i].position == position || points[i].position > position)) ++i;
    }
    // No point lies at or above the position, for example 2.5 or anything past the last point, so
    // nothing is placed.
    if (i == count) return -1;
    if (points[i].position == position) {
        points[i].colour = colour;
        return i;
    }
    // A failed growth keeps the list and still answers the index.
    if (points.SetCount(count + 1) != kResultSuccess) return i;
    // After SetCount, slot count is free, and the tail from i moves up one place. Example: with
    // points at 0, 0.5 and 1, position 0.25 gives i = 1 and returns 1.
    std::memmove(static_cast<void*>(&points[i + 1]), static_cast<const void*>(&points[i]),
                 sizeof(Point) * size_t(count - i));
    points[i] = Point{colour, position};
    return i;
}

void CGradient::NoteOrder()
{
    // The negated comparison also clears the flag when either position is NaN.
    ordered_ = true;
    for (int32_t i = 1; i < points.Count(); ++i)
        if (!(points[i - 1].position <= points[i].position)) ordered_ = false;
}

int32_t CGradient::CopyFrom(const CGradient& other)
{
    if (&other == this) return kResultSuccess;
    // Copying into a local list first means a failed SetCount returns its code and leaves this
    // gradient's points as they were.
    gCArray<Point> copy;
    if (int32_t rc = copy.SetCount(other.points.Count())) return rc;
    for (int32_t i = 0; i < other.points.Count(); ++i) copy[i] = other.points[i];
    points = static_cast<gCArray<Point>&&>(copy);
    NoteOrder();
    grey16 = other.grey16;
    curve = other.curve;
    dirty = 1;
    return kResultSuccess;
}

const uint32_t* CGradient::GetTable()
{
    if (dirty) BuildTable();
    return table;
}

uint32_t CGradient::Step(int32_t j, int32_t n, uint32_t start, uint32_t end, uint32_t next) const
{
    // The spline takes its fourth control point from next, the colour of the point after end.
    if (curve == kCurveSpline) {
        const float x = float(j) / float(n);
        if (grey16) {
            const int32_t grey = SplineComponent(int32_t(start & 0xFFFFu), int32_t(end & 0xFFFFu),
                                                 int32_t(next & 0xFFFFu), x, 65535);
            const int32_t alpha = SplineComponent(Byte(start, 24), Byte(end, 24), Byte(next, 24), x, 255);
            return (uint32_t(alpha) << 24) | uint32_t(grey);
        }
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= uint32_t(SplineComponent(Byte(start, shift), Byte(end, shift), Byte(next, shift), x, 255)) << shift;
        return out;
    }
    if (grey16) {
        // u runs from 0 to 65535 over the segment because j < n.
        int64_t u = (int64_t(65536) * j) / n;
        // This is 3u^2 - 2u^3 in 16-bit fixed point. Example: j/n = 0.25 gives u = 16384, then
        // 4096 x 81920 / 32768 = 10240, which is 0.15625.
        if (curve == kCurveEased) u = ((u * u) >> 16) * (98304 - u) / 32768;
        auto mix = [u](int64_t s, int64_t e) { return s + (((e - s) * u) >> 16); };
        const int64_t grey = mix(start & 0xFFFFu, end & 0xFFFFu);
        const int64_t alpha = mix(Byte(start, 24), Byte(end, 24));
        return (uint32_t(alpha) << 24) | uint32_t(grey);
    }
    int64_t u = (int64_t(256) * j) / n;
    if (curve == kCurveEased) {
        // Multiplying by 257 lifts u from the 0..255 scale to 0..65535. The shift by 23 then
        // brings the eased value back to the 256 scale, for example 128 gives 128.
        const int64_t t = u * 257;
        u = (((t * t) >> 16) * (98304 - t)) >> 23;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int64_t s = Byte(start, shift), e = Byte(end, shift);
        out |= uint32_t(s + (((e - s) * u) >> 8)) << shift;
    }
    return out;
}

void CGradient::FillSegment(int32_t from, int32_t n, uint32_t start, uint32_t end, uint32_t next)
{
    // With any other curve value the segment is left as a previous build filled it.
    if (curve != kCurveEased && curve != kCurveLinear && curve != kCurveSpline) return;
    for (int32_t j = 0; j < n; ++j) table[from + j] = Step(j, n, start, end, next);
}

void CGradient::BuildTable()
{
    dirty = 0;
    const uint32_t white = grey16 ? GreyKey(kOpaqueWhite) : kOpaqueWhite;
    int32_t p = 0;
    // The ramp starts from black at index 0 when the first point sits above position 0.
    uint32_t previous = kOpaqueBlack; // its own grey key as well
    const int32_t count = points.Count();
    for (int32_t k = 0; k < count; ++k) {
        const int32_t q = IndexOf(points[k].position);
        const uint32_t colour = grey16 ? GreyKey(points[k].colour) : points[k].colour;
        uint32_t next = colour;
        if (k + 1 < count) next = grey16 ? GreyKey(points[k + 1].colour) : points[k + 1].colour;
        // A point whose index is not beyond the last one, whether repeated or out of order, fills
        // nothing but still becomes the colour the next run starts from.
        if (q > p) FillSegment(p, q - p, previous, colour, next);
        p = q;
        previous = colour;
    }
    // A last point at position 1 or above owns the final entry. With no points, the whole table
    // runs black to white.
    if (count > 0 && p >= kLastEntry) {
        table[kLastEntry] = previous;
    } else {
        FillSegment(p, kLastEntry - p, previous, white, white);
        // The ramp ends at the colour it runs toward, not at whatever a previous build left.
        table[kLastEntry] = white;
    }
    // This writes the spare entry 4096 back to 0.
    table[kTableSize] = 0;
}

uint32_t* CGradient::Sample(uint32_t* out, int32_t position, int32_t length)
{
    if (dirty) BuildTable();
    // Positions are meant to lie in 0..length-1; others are held at the ends of the ramp.
    if (length <= 0 || position <= 0) {
        *out = table[0];
        return out;
    }
    if (position >= length) position = length - 1;
    // Short lengths index the table directly. Example: length 100 and position 99 give 405504 /
    // 100 = 4055.
    if (length < 2048) {
        *out = table[(int64_t(position) * kTableSize) / length];
        return out;
    }
    // 0xFFF00 is 4095 x 256, so v stays below it and the upper neighbour read by SampleFine is at
    // most entry 4095. Example: length 4096 and position 2048 give v = 524160, which is entry 2047
    // with f = 128.
    return SampleFine(out, uint32_t((int64_t(position) * 0xFFF00) / length));
}

uint32_t* CGradient::SampleFine(uint32_t* out, uint32_t v)
{
    if (dirty) BuildTable();
    // At the clamp, i is 4095, and it blends toward the spare entry 4096.
    if (v > 0xFFFFFu) v = 0xFFFFFu;
    const uint32_t i = v >> 8;
    const int64_t f = v & 0xFFu;
    const uint32_t c0 = table[i], c1 = table[i + 1];
    // In grey mode the low 16 bits and the alpha byte are blended separately, because the grey
    // level spans two bytes.
    if (grey16) {
        const int64_t g0 = c0 & 0xFFFFu, g1 = c1 & 0xFFFFu;
        const int64_t a0 = Byte(c0, 24), a1 = Byte(c1, 24);
        const int64_t grey = g0 + (((g1 - g0) * f) >> 8);
        const int64_t alpha = a0 + (((a1 - a0) * f) >> 8);
        *out = (uint32_t(alpha) << 24) | uint32_t(grey);
        return out;
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int64_t s = Byte(c0, shift), e = Byte(c1, shift);
        result |= uint32_t(s + (((e - s) * f) >> 8)) << shift;
    }
    *out = result;
    return out;
}
