// The plane format of a cell map: one field of every cell, row by row, raw or run-length coded.
//   int32 width, int32 height, int32 channel, int32 packed flag, then the rows.
// A run-length row is a sequence of runs: int32 header with bit 31 set = literal of n cells (n values
// follow), clear = repeat of n cells (one value follows). Values are 4, 2, 2, 1, 1 bytes wide for
// channels 0..4, little-endian. Transparent colours all compare equal, so a repeat run of them gives
// back the red, green and blue of its first cell.
#include <algorithm>
#include <bit>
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

// Each channel's values in their own width: a row of them is, byte for byte, the little-endian values
// the plane stores, so raw rows and literal runs are single copies.
template <int32_t Channel> struct PlaneField {
    using Type = std::conditional_t<Channel == kCellChannelColour, uint32_t,
                                    std::conditional_t<Channel <= kCellChannelWetness, uint16_t, uint8_t>>;
    static Type Get(const CPaintCell& c)
    {
        if constexpr (Channel == kCellChannelColour) return c.colour;
        else if constexpr (Channel == kCellChannelThickness) return c.thickness;
        else if constexpr (Channel == kCellChannelWetness) return c.wetness;
        else if constexpr (Channel == kCellChannelShine) return c.shine;
        else return c.colourValue;
    }
    // Equal keys are equal cells of the channel: every transparent colour is 0.
    static Type Key(Type v)
    {
        if constexpr (Channel == kCellChannelColour) return (v >> 24) ? v : 0;
        else return v;
    }
};
template <int32_t Channel> using FieldT = typename PlaneField<Channel>::Type;

// Reads one row's field values through the navigator (absent cells give 0), a tile's row segment at
// a time.
template <int32_t Channel> void GatherRowOf(CPaintCellNav* nav, int32_t row, int32_t width, FieldT<Channel>* out)
{
    nav->SeekRow(row);
    for (int32_t x = 0; x < width;) {
        int32_t n = 0;
        const CPaintCell* span = nav->NextSpan(width - x, &n);
        FieldT<Channel>* to = out + x;
        if (!span) {
            std::memset(to, 0, size_t(n) * sizeof(FieldT<Channel>));
        } else {
            for (int32_t k = 0; k < n; ++k) to[k] = PlaneField<Channel>::Get(span[k]);
        }
        x += n;
    }
}

// Reads rows firstRow .. firstRow + rows - 1 into out (row r at out + r x stride), a tile at a time:
// the rows of one tile lie together in memory and are read as one stream.
template <int32_t Channel>
void GatherBandOf(CPaintCellNav* nav, int32_t firstRow, int32_t rows, int32_t width, FieldT<Channel>* out,
                  int64_t stride)
{
    for (int32_t x0 = 0; x0 < width; x0 += CPaintCellMap::kTileSize) {
        const int32_t count = std::min(CPaintCellMap::kTileSize, width - x0);
        for (int32_t r = 0; r < rows; ++r) {
            nav->Seek(x0, firstRow + r);
            FieldT<Channel>* to = out + r * stride + x0;
            for (int32_t x = 0; x < count;) {
                int32_t n = 0;
                const CPaintCell* span = nav->NextSpan(count - x, &n);
                if (!span) {
                    std::memset(to + x, 0, size_t(n) * sizeof(FieldT<Channel>));
                } else {
                    for (int32_t k = 0; k < n; ++k) to[x + k] = PlaneField<Channel>::Get(span[k]);
                }
                x += n;
            }
        }
    }
    nav->Unlock();
}

// Slack after a row of values and after a band's coded bytes: small copies move whole 32-byte
// blocks.
constexpr int32_t kSlack = 32;

// Run formation over one row: a repeat run when the next key equals this one, else a literal that runs
// up to (and includes) the first cell of the next equal pair. The encoder and the size estimate both
// use it, so they cannot disagree. emit(x, n, literal) receives the runs in order. equal holds
// width + kSlack bytes: equal[x] says whether cell x's key equals the next one's, and a run ends at
// the first x whose flag differs from its first cell's (found eight flags at a time).
template <int32_t Channel, class Emit>
inline void FormRuns(const FieldT<Channel>* v, uint8_t* equal, int32_t width, Emit emit)
{
    using F = PlaneField<Channel>;
    if (width <= 0) return;
    for (int32_t x = 0; x + 1 < width; ++x) equal[x] = F::Key(v[x]) == F::Key(v[x + 1]);
    equal[width - 1] = 0;                  // a repeat ends at the row's last cell
    std::memset(equal + width, 1, kSlack); // and so does a literal
    for (int32_t x = 0; x < width;) {
        const uint8_t repeat = equal[x];
        const uint64_t pattern = (0 - uint64_t(repeat)) & 0x0101010101010101ull;
        int32_t j = x;
        for (;;) {
            uint64_t flags = 0;
            std::memcpy(&flags, equal + j, 8);
            flags ^= pattern;
            if (flags) {
                j += std::countr_zero(flags) >> 3;
                break;
            }
            j += 8;
        }
        const int32_t n = std::min(j, width - 1) - x + 1;
        emit(x, n, repeat == 0);
        x += n;
    }
}

// Codes one gathered row (v holds width + kSlack values) at p; returns the end. Room for width x 8 + 8
// bytes and kSlack more is the caller's.
template <int32_t Channel> uint8_t* CodeRow(const FieldT<Channel>* v, uint8_t* equal, int32_t width, bool raw, uint8_t* p)
{
    constexpr size_t bpc = sizeof(FieldT<Channel>);
    if (raw) {
        std::memcpy(p, v, size_t(width) * bpc);
        return p + size_t(width) * bpc;
    }
    FormRuns<Channel>(v, equal, width, [&](int32_t x, int32_t n, bool literal) {
        const uint32_t header = literal ? (uint32_t(n) | kLiteralBit) : uint32_t(n);
        const size_t bytes = (literal ? size_t(n) : 1) * bpc;
        std::memcpy(p, &header, 4);
        const uint8_t* from = reinterpret_cast<const uint8_t*>(v + x);
        size_t k = 0;
        do {
            std::memcpy(p + 4 + k, from + k, kSlack);
            k += kSlack;
        } while (k < bytes);
        p += 4 + bytes;
    });
    return p;
}

// Calls f with the channel as a compile-time constant.
template <class F> decltype(auto) WithChannel(int32_t channel, F&& f)
{
    switch (channel) {
    case kCellChannelColour: return f(std::integral_constant<int32_t, kCellChannelColour>{});
    case kCellChannelThickness: return f(std::integral_constant<int32_t, kCellChannelThickness>{});
    case kCellChannelWetness: return f(std::integral_constant<int32_t, kCellChannelWetness>{});
    case kCellChannelShine: return f(std::integral_constant<int32_t, kCellChannelShine>{});
    default: return f(std::integral_constant<int32_t, kCellChannelColourValue>{});
    }
}

// The coded bytes of one band: rows x (width x 8 + 8), with 8 rows, or 4 or 2 when memory is short.
[[nodiscard]] int32_t PrepareBandScratch(CMemBlockT<uint8_t>* bytes, int32_t width, int32_t* rows)
{
    const int64_t rowMax = int64_t(width) * 8 + 8;
    if (rowMax > INT32_MAX) return kResultNoMemory;
    for (int32_t r = kBandRows; r >= 2; r /= 2) {
        if (rowMax * r + kSlack > INT32_MAX) continue;
        if (bytes->SetSize(int32_t(rowMax * r + kSlack), false)) {
            *rows = r;
            return kResultSuccess;
        }
    }
    return kResultNoMemory;
}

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
// tile and an empty one does not (empty values step over an absent tile's row at once). False when a
// value with paint found no tile (one could not be made): the plane ends there.
template <int32_t Channel, class ValueAt>
[[nodiscard]] bool StoreValues(CPaintCellNav* nav, int64_t count, ValueAt valueAt)
{
    for (int64_t k = 0; k < count;) {
        if (nav->cellPtr && nav->remaining >= 0) {
            int32_t n = 0;
            CPaintCell* span = nav->NextSpan(int32_t(std::min<int64_t>(count - k, INT32_MAX)), &n);
            for (int32_t j = 0; j < n; ++j) StoreField<Channel>(span + j, valueAt(k + j));
            k += n;
            continue;
        }
        if (!nav->cellPtr && nav->remaining >= 0) {
            const int64_t limit = std::min<int64_t>(count - k, int64_t(nav->remaining) + 1);
            int64_t m = 0;
            while (m < limit && IsEmptyValue(Channel, valueAt(k + m))) ++m;
            if (m) {
                k += nav->SkipAbsent(int32_t(m));
                continue;
            }
        }
        const uint32_t v = valueAt(k);
        const bool paint = !IsEmptyValue(Channel, v);
        CPaintCell* cell = nav->NextCellForWrite(paint);
        if (cell) StoreField<Channel>(cell, v);
        else if (paint) return false;
        ++k;
    }
    return true;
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
        const uint64_t limit = rawBytes - 10;
        // The packed size, or limit and over once it is known not to pay (no row of values: raw).
        const uint64_t size = WithChannel(channel, [&](auto channelTag) -> uint64_t {
            constexpr int32_t kChannel = decltype(channelTag)::value;
            const int64_t stride = int64_t(width) + kSlack;
            CMemBlockT<FieldT<kChannel>> values;
            CMemBlockT<uint8_t> equal;
            if (stride * kBandRows > INT32_MAX || !values.SetSize(int32_t(stride * kBandRows), false) ||
                !equal.SetSize(int32_t(stride), false))
                return limit;
            CPaintCellNav nav(this, nullptr);
            uint64_t bytes = 16;
            for (int32_t first = 0; first < height && bytes < limit; first += kBandRows) {
                const int32_t rows = std::min(kBandRows, height - first);
                GatherBandOf<kChannel>(&nav, first, rows, width, values.data, stride);
                for (int32_t r = 0; r < rows && bytes < limit; ++r) {
                    // Every run costs a header; a repeat one value, a literal one a cell.
                    uint64_t runs = 0, stored = 0;
                    FormRuns<kChannel>(values.data + r * stride, equal.data, width, [&](int32_t, int32_t n, bool literal) {
                        ++runs;
                        stored += literal ? uint64_t(n) : 1;
                    });
                    bytes += 4 * runs + bpc * stored;
                }
            }
            return bytes;
        });
        if (size < limit) {
            if (runLength) *runLength = 1;
            return size;
        }
    }
    return rawBytes + 16;
}

int32_t CPaintCellMap::EncodeBand(gCMemFile* out, CPaintCellNav* nav, int32_t channel, int32_t width, int32_t firstRow,
                                  int32_t rows, bool raw)
{
    if (!out || !nav || !ValidChannel(channel)) return kResultBadParameter;
    if (int64_t(width) * 8 + 8 > INT32_MAX) return kResultNoMemory;
    CMemBlockT<uint8_t> bytes;
    if (!bytes.SetSize(width * 8 + 8 + kSlack, false)) return kResultNoMemory;
    return WithChannel(channel, [&](auto channelTag) -> int32_t {
        constexpr int32_t kChannel = decltype(channelTag)::value;
        CMemBlockT<FieldT<kChannel>> values;
        CMemBlockT<uint8_t> equal;
        if (!values.SetSize(width + kSlack, false) || !equal.SetSize(width + kSlack, false)) return kResultNoMemory;
        for (int32_t row = firstRow; row < firstRow + rows; ++row) {
            GatherRowOf<kChannel>(nav, row, width, values.data);
            const uint8_t* end = CodeRow<kChannel>(values.data, equal.data, width, raw, bytes.data);
            if (int32_t rc = out->WriteBytes(bytes.data, uint32_t(end - bytes.data))) return rc;
        }
        return kResultSuccess;
    });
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

    // A band of rows is coded into one block and written with one call.
    CMemBlockT<uint8_t> bytes;
    int32_t rows = kBandRows;
    if (int32_t rc = PrepareBandScratch(&bytes, width, &rows)) return rc;
    return WithChannel(channel, [&](auto channelTag) -> int32_t {
        constexpr int32_t kChannel = decltype(channelTag)::value;
        const int64_t stride = int64_t(width) + kSlack;
        CMemBlockT<FieldT<kChannel>> values;
        CMemBlockT<uint8_t> equal;
        if (stride * rows > INT32_MAX || !values.SetSize(int32_t(stride * rows), false) ||
            !equal.SetSize(int32_t(stride), false))
            return kResultNoMemory;
        const auto writeBand = [&](int32_t first, int32_t count) -> int32_t {
            uint8_t* p = bytes.data;
            GatherBandOf<kChannel>(&nav, first, count, width, values.data, stride);
            for (int32_t r = 0; r < count; ++r)
                p = CodeRow<kChannel>(values.data + r * stride, equal.data, width, raw, p);
            return stream->WriteBytes(bytes.data, uint32_t(p - bytes.data));
        };
        const int32_t bands = height / rows;
        for (int32_t b = 0; b < bands; ++b)
            if (int32_t rc = writeBand(b * rows, rows)) return rc;
        for (int32_t row = bands * rows; row < height; ++row)
            if (int32_t rc = writeBand(row, 1)) return rc;
        return kResultSuccess;
    });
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
    const bool stored = WithChannel(channel, [&](auto channelTag) -> bool {
        constexpr int32_t kChannel = decltype(channelTag)::value;
        constexpr int32_t kBytes = kValueBytes[kChannel];
        for (int32_t row = firstRow; row < firstRow + rows; ++row, p += int64_t(width) * kBytes) {
            nav->SeekRow(row);
            if (!StoreValues<kChannel>(nav, width, [p](int64_t k) { return GetLE(p + k * kBytes, kBytes); }))
                return false;
        }
        return true;
    });
    nav->Unlock();
    return stored ? kResultSuccess : kResultNoMemory;
}

namespace {

// Stores rows firstRow .. firstRow + rows - 1 from values (row r at values + r x stride) a tile at a
// time, so that each tile's rows are written as one stream; within a tile the cells are stored in row
// order as a row-by-row store would. False when a tile for paint could not be made.
template <int32_t Channel>
[[nodiscard]] bool ScatterBand(CPaintCellNav* nav, int32_t firstRow, int32_t rows, int32_t width, const FieldT<Channel>* values,
                 int64_t stride)
{
    for (int32_t x0 = 0; x0 < width; x0 += CPaintCellMap::kTileSize) {
        const int32_t count = std::min(CPaintCellMap::kTileSize, width - x0);
        for (int32_t r = 0; r < rows; ++r) {
            nav->Seek(x0, firstRow + r);
            const FieldT<Channel>* from = values + r * stride + x0;
            if (!StoreValues<Channel>(nav, count, [from](int64_t k) { return uint32_t(from[k]); })) return false;
        }
    }
    return true;
}

// Decodes one run-length row at data[q, end) into values (width + kSlack of them). *q moves past the
// row; kResultSuccess with *complete false when the row goes on in the next buffer.
template <int32_t Channel>
int32_t DecodeRow(const uint8_t* data, int64_t* q, int64_t end, int64_t width, int64_t cells, int64_t* decoded,
                  FieldT<Channel>* values, bool* complete)
{
    using T = FieldT<Channel>;
    constexpr int64_t bpc = int64_t(sizeof(T));
    *complete = false;
    int64_t at = *q;
    for (int64_t cols = 0; cols < width;) {
        if (end - at < 4) return kResultSuccess;
        uint32_t header = 0;
        std::memcpy(&header, data + at, 4);
        const int64_t n = header & ~kLiteralBit;
        // Checked wide and before anything is stored: a run may not pass the end of its row.
        if (n > width - cols) return kResultReadWriteFailed;
        *decoded += n;
        if (*decoded > cells) return kResultReadWriteFailed;
        // Runs are a few cells long: whole 32-byte blocks are copied and filled inline, into the
        // values' slack at the row's end and never past the bytes the buffer holds.
        uint8_t* to = reinterpret_cast<uint8_t*>(values + cols);
        if (header & kLiteralBit) {
            const int64_t bytes = n * bpc;
            if (end - (at + 4) < bytes) return kResultSuccess;
            const uint8_t* from = data + at + 4;
            if (end - (at + 4) >= bytes + kSlack) {
                for (int64_t k = 0; k < bytes; k += kSlack) std::memcpy(to + k, from + k, kSlack);
            } else {
                std::memcpy(to, from, size_t(bytes));
            }
            at += 4 + bytes;
        } else {
            if (end - (at + 4) < bpc) return kResultSuccess;
            T v{};
            std::memcpy(&v, data + at + 4, size_t(bpc));
            at += 4 + bpc;
            T block[kSlack / bpc];
            std::fill_n(block, kSlack / bpc, v);
            for (int64_t k = 0; k < n * bpc; k += kSlack) std::memcpy(to + k, block, kSlack);
        }
        cols += n;
    }
    *q = at;
    *complete = true;
    return kResultSuccess;
}

// The run-length rows of one channel in data[p, end), from *row on, as DecodeRunBand describes. Rows
// are decoded whole into a band of values (kBandRows rows, stride apart) and stored a band at a time;
// the rows decoded before a malformed one are stored.
template <int32_t Channel>
int32_t DecodeRows(const uint8_t* data, int64_t p, int64_t end, int64_t width, int64_t height, CPaintCellNav* nav,
                   int32_t* row, uint64_t* consumed, FieldT<Channel>* values, int64_t stride)
{
    int64_t decoded = 0;
    *consumed = uint64_t(p);
    for (;;) {
        int32_t held = 0;
        int32_t rc = kResultSuccess;
        bool complete = true;
        while (held < kBandRows && *row + held < height) {
            rc = DecodeRow<Channel>(data, &p, end, width, width * height, &decoded, values + held * stride, &complete);
            if (rc != kResultSuccess || !complete) break;
            ++held;
        }
        if (!ScatterBand<Channel>(nav, *row, held, int32_t(width), values, stride)) return kResultNoMemory;
        *row += held;
        *consumed = uint64_t(p);
        if (rc != kResultSuccess || !complete || *row >= height) return rc;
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
    *consumed = uint64_t(p);
    const int32_t result = WithChannel(channel, [&](auto channelTag) -> int32_t {
        constexpr int32_t kChannel = decltype(channelTag)::value;
        const int64_t stride = std::max<int64_t>(width, 0) + kSlack;
        CMemBlockT<FieldT<kChannel>> values;
        if (stride * kBandRows > INT32_MAX || !values.SetSize(int32_t(stride * kBandRows), false))
            return kResultNoMemory;
        return DecodeRows<kChannel>(data, p, end, width, height, nav, row, consumed, values.data, stride);
    });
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
