// The plane format of a cell map: one field of every cell, row by row, raw or run-length coded.
//   int32 width, int32 height, int32 channel, int32 packed flag, then the rows.
// A run-length row is a sequence of runs: int32 header with bit 31 set = literal of n cells (n values
// follow), clear = repeat of n cells (one value follows). Values are 4, 2, 2, 1, 1 bytes wide for
// channels 0..4, little-endian. Transparent colours all compare equal, so a repeat run of them gives
// back the red, green and blue of its first cell.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

namespace {

constexpr uint32_t kLiteralBit = 0x80000000u;
constexpr int32_t kBandRows = 8;

constexpr int32_t kValueBytes[kCellChannelCount] = {4, 2, 2, 1, 1};

bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kCellChannelCount; }

uint32_t FieldOf(const CPaintCell* cell, int32_t channel)
{
    if (!cell) return 0;
    switch (channel) {
    case kCellChannelColour: return cell->colour;
    case kCellChannelThickness: return cell->thickness;
    case kCellChannelWetness: return cell->wetness;
    case kCellChannelShine: return cell->shine;
    default: return cell->colourValue;
    }
}

// The value that stands for "no paint" in a channel: no tile is created for it when reading.
bool IsEmptyValue(int32_t channel, uint32_t v) { return channel == kCellChannelColour ? (v >> 24) == 0 : v == 0; }

bool SameValue(int32_t channel, uint32_t a, uint32_t b)
{
    if (a == b) return true;
    return channel == kCellChannelColour && (a >> 24) == 0 && (b >> 24) == 0;
}

uint32_t GetLE(const uint8_t* p, int32_t bytes)
{
    switch (bytes) {
    case 4: return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    case 2: return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    default: return p[0];
    }
}

uint8_t* PutLE(uint8_t* p, uint32_t v, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i) *p++ = uint8_t(v >> (8 * i));
    return p;
}

// Reads one row's field values through the navigator (absent cells give 0), a tile's row segment at
// a time.
template <int32_t Channel> void GatherRowOf(CPaintCellNav* nav, int32_t row, int32_t width, uint32_t* out)
{
    nav->SeekRow(row);
    for (int32_t x = 0; x < width;) {
        int32_t n = 0;
        const CPaintCell* span = nav->NextSpan(width - x, &n);
        uint32_t* to = out + x;
        if (!span) {
            std::memset(to, 0, size_t(n) * sizeof(uint32_t));
        } else {
            for (int32_t k = 0; k < n; ++k) {
                if constexpr (Channel == kCellChannelColour) to[k] = span[k].colour;
                else if constexpr (Channel == kCellChannelThickness) to[k] = span[k].thickness;
                else if constexpr (Channel == kCellChannelWetness) to[k] = span[k].wetness;
                else if constexpr (Channel == kCellChannelShine) to[k] = span[k].shine;
                else to[k] = span[k].colourValue;
            }
        }
        x += n;
    }
}

void GatherRow(CPaintCellNav* nav, int32_t row, int32_t width, int32_t channel, uint32_t* out)
{
    switch (channel) {
    case kCellChannelColour: GatherRowOf<kCellChannelColour>(nav, row, width, out); break;
    case kCellChannelThickness: GatherRowOf<kCellChannelThickness>(nav, row, width, out); break;
    case kCellChannelWetness: GatherRowOf<kCellChannelWetness>(nav, row, width, out); break;
    case kCellChannelShine: GatherRowOf<kCellChannelShine>(nav, row, width, out); break;
    default: GatherRowOf<kCellChannelColourValue>(nav, row, width, out); break;
    }
}

// Run formation over one row of keys (the values with every transparent colour made 0, so that equal
// keys are equal cells of the channel): a repeat run when the next key equals this one, else a literal
// that runs up to (and includes) the first cell of the next equal pair. The encoder and the size
// estimate both use it, so they cannot disagree.
struct Run {
    int32_t count = 0;
    bool literal = false;
};

Run NextRun(const uint32_t* key, int32_t x, int32_t width)
{
    Run run;
    const uint32_t first = key[x];
    int32_t end = x + 1;
    while (end < width && key[end] == first) ++end;
    if (end - x >= 2) {
        run.count = end - x;
        return run;
    }
    while (end < width && key[end] != key[end - 1]) ++end;
    run.count = end - x;
    run.literal = true;
    return run;
}

// The keys of a gathered row, in place of the values for channels 1..4 (where they are the same).
const uint32_t* RowKeys(int32_t channel, const uint32_t* values, uint32_t* keys, int32_t width)
{
    if (channel != kCellChannelColour) return values;
    for (int32_t x = 0; x < width; ++x) keys[x] = (values[x] >> 24) ? values[x] : 0;
    return keys;
}

// Scratch for one band: a row of values and the coded bytes of one row (at most 8 bytes a cell).
struct RowScratch {
    CMemBlockT<uint32_t> values;
    CMemBlockT<uint32_t> keys;
    CMemBlockT<uint8_t> bytes;

    [[nodiscard]] int32_t Prepare(int32_t width)
    {
        const int64_t codedMax = int64_t(width) * 8 + 8;
        if (codedMax > INT32_MAX) return kResultNoMemory;
        if (!values.SetSize(std::max(width, 1), false)) return kResultNoMemory;
        if (!keys.SetSize(std::max(width, 1), false)) return kResultNoMemory;
        if (!bytes.SetSize(int32_t(codedMax), false)) return kResultNoMemory;
        return kResultSuccess;
    }
};

// Makes the band buffer hold rows of width cells: 8 rows, or 4 or 2 when memory is short.
[[nodiscard]] int32_t PrepareBandBuffer(gCMemFile* buffer, int32_t width, int32_t* rows)
{
    int32_t rc = kResultNoMemory;
    for (int32_t r = kBandRows; r >= 2; r /= 2) {
        const int64_t bytes = int64_t(width) * 6 * r;
        if (r != kBandRows) buffer->Reset();
        rc = bytes > INT32_MAX ? int32_t(kResultNoMemory) : buffer->Extend(uint32_t(bytes));
        if (rc == kResultSuccess) {
            *rows = r;
            return kResultSuccess;
        }
    }
    return rc;
}

template <int32_t Channel> void StoreField(CPaintCell* cell, uint32_t v)
{
    if constexpr (Channel == kCellChannelColour) cell->colour = v;
    else if constexpr (Channel == kCellChannelThickness) cell->thickness = uint16_t(v);
    else if constexpr (Channel == kCellChannelWetness) cell->wetness = uint16_t(v);
    else if constexpr (Channel == kCellChannelShine) cell->shine = uint8_t(v);
    else cell->colourValue = uint8_t(v);
}

// Stores count values (valueAt(k) is the k-th) from the navigator's cursor on: a tile row's span at a
// time where the tile is there, cell by cell where it is not, so that a value with paint makes its
// tile and an empty one does not.
template <int32_t Channel, class ValueAt> void StoreValues(CPaintCellNav* nav, int64_t count, ValueAt valueAt)
{
    for (int64_t k = 0; k < count;) {
        if (nav->cellPtr && nav->remaining >= 0) {
            int32_t n = 0;
            CPaintCell* span = nav->NextSpan(int32_t(std::min<int64_t>(count - k, INT32_MAX)), &n);
            for (int32_t j = 0; j < n; ++j) StoreField<Channel>(span + j, valueAt(k + j));
            k += n;
        } else {
            const uint32_t v = valueAt(k);
            if (CPaintCell* cell = nav->NextCellForWrite(!IsEmptyValue(Channel, v))) StoreField<Channel>(cell, v);
            ++k;
        }
    }
}

} // namespace

int32_t CPaintCellMap::CountRepeat(CPaintCellNav* nav, int32_t x, int32_t width, int32_t channel)
{
    if (x + 1 >= width) return 1;
    const uint32_t first = FieldOf(nav->NextCell(), channel);
    int32_t r = 1;
    while (x + r < width && SameValue(channel, FieldOf(nav->NextCell(), channel), first)) ++r;
    return r;
}

int32_t CPaintCellMap::CountLiteral(CPaintCellNav* nav, int32_t x, int32_t width, int32_t channel)
{
    uint32_t previous = FieldOf(nav->NextCell(), channel);
    int32_t n = 1;
    for (int32_t k = x + 1; k < width; ++k) {
        const uint32_t v = FieldOf(nav->NextCell(), channel);
        if (SameValue(channel, v, previous)) break;
        ++n;
        previous = v;
    }
    return n;
}

uint64_t CPaintCellMap::EstimateChannelSize(int32_t channel, int32_t* runLength)
{
    if (runLength) *runLength = 0;
    const int32_t width = rect.right;
    const int32_t height = rect.bottom;
    const uint64_t bpc = ValidChannel(channel) ? uint64_t(kValueBytes[channel]) : 1;
    const uint64_t rawBytes = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * bpc;
    if (width > 8 && height > 8 && ValidChannel(channel)) {
        CMemBlockT<uint32_t> values, keys;
        if (values.SetSize(width, false) && keys.SetSize(width, false)) {
            const uint64_t limit = rawBytes - 10;
            uint64_t size = 16;
            CPaintCellNav nav(this, nullptr);
            for (int32_t row = 0; row < height && size < limit; ++row) {
                GatherRow(&nav, row, width, channel, values.data);
                const uint32_t* key = RowKeys(channel, values.data, keys.data, width);
                for (int32_t x = 0; x < width && size < limit;) {
                    const Run run = NextRun(key, x, width);
                    size += 4 + (run.literal ? bpc * uint64_t(run.count) : bpc);
                    x += run.count;
                }
            }
            if (size < limit) {
                if (runLength) *runLength = 1;
                return size;
            }
        }
        // Without room for a row of values the plane is written raw; the decision is the writer's.
    }
    return rawBytes + 16;
}

int32_t CPaintCellMap::EncodeBand(gCMemFile* out, CPaintCellNav* nav, int32_t channel, int32_t width, int32_t firstRow,
                                  int32_t rows, bool raw)
{
    if (!out || !nav || !ValidChannel(channel)) return kResultBadParameter;
    const int32_t bpc = kValueBytes[channel];
    RowScratch scratch;
    if (int32_t rc = scratch.Prepare(width)) return rc;
    const uint32_t* v = scratch.values.data;
    for (int32_t row = firstRow; row < firstRow + rows; ++row) {
        GatherRow(nav, row, width, channel, scratch.values.data);
        uint8_t* p = scratch.bytes.data;
        if (raw) {
            for (int32_t x = 0; x < width; ++x) p = PutLE(p, v[x], bpc);
        } else {
            const uint32_t* key = RowKeys(channel, v, scratch.keys.data, width);
            for (int32_t x = 0; x < width;) {
                const Run run = NextRun(key, x, width);
                if (run.literal) {
                    p = PutLE(p, uint32_t(run.count) | kLiteralBit, 4);
                    for (int32_t k = 0; k < run.count; ++k) p = PutLE(p, v[x + k], bpc);
                } else {
                    p = PutLE(p, uint32_t(run.count), 4);
                    p = PutLE(p, v[x], bpc);
                }
                x += run.count;
            }
        }
        if (int32_t rc = out->WriteBytes(scratch.bytes.data, uint32_t(p - scratch.bytes.data))) return rc;
    }
    return kResultSuccess;
}

int32_t CPaintCellMap::SaveChannel(gCStream* stream, int32_t channel, bool raw)
{
    if (!stream) return kResultInvalidFile;
    if (!ValidChannel(channel)) return kResultBadParameter;
    const int32_t width = rect.right;
    const int32_t height = rect.bottom;
    CPaintCellNav nav(this, nullptr);
    if (int32_t rc = stream->WriteInt32(width)) return rc;
    if (int32_t rc = stream->WriteInt32(height)) return rc;
    if (int32_t rc = stream->WriteInt32(channel)) return rc;
    if (int32_t rc = stream->WriteBool32(raw ? 0 : 1)) return rc;

    gCMemFile buffer;
    int32_t rows = kBandRows;
    if (int32_t rc = PrepareBandBuffer(&buffer, width, &rows)) return rc;
    auto writeBand = [&](int32_t first, int32_t count) -> int32_t {
        if (int32_t rc = buffer.Rewind()) return rc;
        if (int32_t rc = EncodeBand(&buffer, &nav, channel, width, first, count, raw)) return rc;
        return stream->WriteBytes(buffer.block->data, uint32_t(buffer.GetPosition()));
    };
    const int32_t bands = height / rows;
    for (int32_t b = 0; b < bands; ++b)
        if (int32_t rc = writeBand(b * rows, rows)) return rc;
    for (int32_t row = bands * rows; row < height; ++row)
        if (int32_t rc = writeBand(row, 1)) return rc;
    return kResultSuccess;
}

int32_t CPaintCellMap::ReadRawBand(gCStream* in, gCMemFile* buffer, CPaintCellNav* nav, int32_t channel, int32_t width,
                                   int32_t firstRow, int32_t rows)
{
    if (!in || !buffer || !nav || !ValidChannel(channel)) return kResultBadParameter;
    const int32_t bpc = kValueBytes[channel];
    const int64_t need = int64_t(width) * rows * bpc;
    if (need > INT32_MAX) return kResultNoMemory;
    if (int32_t rc = buffer->Rewind()) return rc;
    if (buffer->size < need)
        if (int32_t rc = buffer->Extend(uint32_t(need - buffer->size))) return rc;
    // Only bytes that really arrived are decoded: a short read is a truncated plane.
    const int64_t before = in->GetPosition();
    if (int32_t rc = in->ReadBytes(buffer->block->data, uint32_t(need))) return rc;
    if (before < 0 || in->GetPosition() - before != need) return kResultReadWriteFailed;
    const uint8_t* p = buffer->block->data;
    const auto storeRows = [&](auto channelTag) {
        constexpr int32_t kChannel = decltype(channelTag)::value;
        constexpr int32_t kBytes = kValueBytes[kChannel];
        for (int32_t row = firstRow; row < firstRow + rows; ++row, p += int64_t(width) * kBytes) {
            nav->SeekRow(row);
            StoreValues<kChannel>(nav, width, [p](int64_t k) { return GetLE(p + k * kBytes, kBytes); });
        }
    };
    switch (channel) {
    case kCellChannelColour: storeRows(std::integral_constant<int32_t, kCellChannelColour>{}); break;
    case kCellChannelThickness: storeRows(std::integral_constant<int32_t, kCellChannelThickness>{}); break;
    case kCellChannelWetness: storeRows(std::integral_constant<int32_t, kCellChannelWetness>{}); break;
    case kCellChannelShine: storeRows(std::integral_constant<int32_t, kCellChannelShine>{}); break;
    default: storeRows(std::integral_constant<int32_t, kCellChannelColourValue>{}); break;
    }
    nav->Unlock();
    return kResultSuccess;
}

namespace {

// The run-length rows of one channel in data[p, end), from *row on, as DecodeRunBand describes.
template <int32_t Channel>
int32_t DecodeRows(const uint8_t* data, int64_t p, int64_t end, int64_t width, int64_t height, CPaintCellNav* nav,
                   int32_t* row, uint64_t* consumed)
{
    constexpr int32_t bpc = kValueBytes[Channel];
    int64_t decoded = 0;
    for (;;) {
        *consumed = uint64_t(p);
        if (*row >= height) return kResultSuccess;
        nav->SeekRow(*row);
        int64_t cols = 0;
        while (cols < width) {
            if (end - p < 4) return kResultSuccess; // the row goes on in the next buffer
            const uint32_t header = GetLE(data + p, 4);
            const int64_t n = header & ~kLiteralBit;
            // Checked wide and before anything is stored: a run may not pass the end of its row.
            if (n > width - cols) return kResultReadWriteFailed;
            decoded += n;
            if (decoded > width * height) return kResultReadWriteFailed;
            if (header & kLiteralBit) {
                if (end - (p + 4) < n * bpc) return kResultSuccess;
                const uint8_t* values = data + p + 4;
                StoreValues<Channel>(nav, n, [values](int64_t k) { return GetLE(values + k * bpc, bpc); });
                p += 4 + n * bpc;
            } else {
                if (end - (p + 4) < bpc) return kResultSuccess;
                const uint32_t v = GetLE(data + p + 4, bpc);
                p += 4 + bpc;
                const bool create = !IsEmptyValue(Channel, v);
                for (int64_t k = 0; k < n;) {
                    // Where the tile is there, a tile row's span at a time.
                    if (nav->cellPtr && nav->remaining >= 0) {
                        int32_t m = 0;
                        CPaintCell* span = nav->NextSpan(int32_t(std::min<int64_t>(n - k, INT32_MAX)), &m);
                        for (int32_t j = 0; j < m; ++j) StoreField<Channel>(span + j, v);
                        k += m;
                        continue;
                    }
                    // An empty value changes nothing in an absent tile: long empty runs cost one step a tile.
                    if (!create) {
                        const int32_t skipped = nav->SkipAbsent(int32_t(std::min<int64_t>(n - k, INT32_MAX)));
                        if (skipped) {
                            k += skipped;
                            continue;
                        }
                    }
                    if (CPaintCell* cell = nav->NextCellForWrite(create)) StoreField<Channel>(cell, v);
                    ++k;
                }
            }
            cols += n;
        }
        ++*row;
    }
}

} // namespace

int32_t CPaintCellMap::DecodeRunBand(gCMemFile* buffer, CPaintCellNav* nav, int32_t channel, int32_t* row,
                                     uint64_t* consumed)
{
    if (!buffer || !nav || !row || !consumed || !ValidChannel(channel)) return kResultBadParameter;
    if (!buffer->block || !buffer->block->data) return kResultInvalidFile;
    const uint8_t* data = buffer->block->data;
    // Never past what the buffer holds (its logical size is what was read into it).
    const int64_t end = std::min<int64_t>(buffer->size, buffer->block->count);
    const int64_t p = std::max<int64_t>(buffer->position, 0);
    const int64_t width = rect.right;
    const int64_t height = rect.bottom;
    int32_t result = kResultSuccess;
    switch (channel) {
    case kCellChannelColour:
        result = DecodeRows<kCellChannelColour>(data, p, end, width, height, nav, row, consumed);
        break;
    case kCellChannelThickness:
        result = DecodeRows<kCellChannelThickness>(data, p, end, width, height, nav, row, consumed);
        break;
    case kCellChannelWetness:
        result = DecodeRows<kCellChannelWetness>(data, p, end, width, height, nav, row, consumed);
        break;
    case kCellChannelShine:
        result = DecodeRows<kCellChannelShine>(data, p, end, width, height, nav, row, consumed);
        break;
    default:
        result = DecodeRows<kCellChannelColourValue>(data, p, end, width, height, nav, row, consumed);
        break;
    }
    nav->Unlock();
    buffer->position = int64_t(*consumed);
    return result;
}

int32_t CPaintCellMap::LoadChannel(gCStream* stream, int32_t channel, bool resize)
{
    if (!stream) return kResultInvalidFile;
    if (!ValidChannel(channel)) return kResultBadParameter;
    int32_t width = 0, height = 0;
    if (int32_t rc = stream->ReadInt32(&width)) return rc;
    if (int32_t rc = stream->ReadInt32(&height)) return rc;
    // Sizes come from files: bounded before any grid or buffer is sized from them.
    if (width < 8 || height < 8 || width > kMaxPlaneSide || height > kMaxPlaneSide) return kResultReadWriteFailed;
    if (resize) {
        if (int32_t rc = SetSize(width, height)) return rc;
    } else if (!valid || width != rect.right || height != rect.bottom) {
        return kResultReadWriteFailed;
    }
    int32_t planeChannel = -1, packed = 0;
    if (int32_t rc = stream->ReadInt32(&planeChannel)) return rc;
    if (planeChannel != channel) return kResultReadWriteFailed;
    if (int32_t rc = stream->ReadBool32(&packed)) return rc;

    CPaintCellNav nav(this, nullptr);
    gCMemFile buffer;
    int32_t rows = kBandRows;
    if (int32_t rc = PrepareBandBuffer(&buffer, width, &rows)) return rc;

    if (!packed) {
        const int32_t bands = height / rows;
        for (int32_t b = 0; b < bands; ++b)
            if (int32_t rc = ReadRawBand(stream, &buffer, &nav, channel, width, b * rows, rows)) return rc;
        for (int32_t row = bands * rows; row < height; ++row)
            if (int32_t rc = ReadRawBand(stream, &buffer, &nav, channel, width, row, 1)) return rc;
        return kResultSuccess;
    }

    int64_t pos = stream->GetPosition();
    if (pos < 0) return kResultReadWriteFailed;
    const int64_t capacity = buffer.size;
    int32_t row = 0;
    while (row < height) {
        if (int32_t rc = buffer.Rewind()) return rc;
        buffer.size = capacity;
        const int32_t readResult = stream->ReadBytes(buffer.block->data, uint32_t(capacity));
        const int64_t after = stream->GetPosition();
        const int64_t got = (after < pos) ? 0 : std::min(after - pos, capacity);
        // A failure with nothing read is the stream's own error (the plane ends before its rows do).
        if (readResult != kResultSuccess && got == 0) return readResult;
        const bool last = got < capacity;
        // The decoder sees only the bytes that arrived.
        buffer.size = got;
        uint64_t consumed = 0;
        if (int32_t rc = DecodeRunBand(&buffer, &nav, channel, &row, &consumed)) return rc;
        if (consumed == 0) return kResultReadWriteFailed;
        pos += int64_t(consumed);
        if (int32_t rc = stream->Seek(pos)) return rc;
        // The stream ended before the plane's last row: a truncated plane is an error, not a success.
        if (last && row < height) return kResultReadWriteFailed;
    }
    return kResultSuccess;
}
