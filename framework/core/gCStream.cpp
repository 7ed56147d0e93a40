/*
 * Implements gCStream's typed reads and writes as little-endian bytes over ReadBytes and
 * WriteBytes, plus the narrow-text switch and a UTF-16 to ANSI encoder. Signed, floating and bool
 * values are reinterpreted bit for bit as the unsigned type of their width, so each width has one
 * byte path. AnsiEncoder hands out bytes in pieces no larger than the caller's capacity and keeps
 * its place between calls.
 */
#include "framework/core/gCStream.h"

#include <bit>
#include <type_traits>

#include "framework/core/gAnsiText.h"
#include "framework/core/gResult.h"

template <class U>
int32_t gCStream::ReadLE(U* value)
{
    static_assert(std::is_unsigned_v<U>);
    if (!value) return kResultBadParameter;
    uint8_t bytes[sizeof(U)];
    // The buffer starts as the current value's bytes, so any bytes ReadBytes leaves unwritten come
    // back unchanged: with nothing read, *value keeps its old contents.
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = uint8_t(*value >> (8 * i));
    const int32_t rc = ReadBytes(bytes, uint32_t(sizeof(U)));
    if (rc != kResultSuccess) return rc;
    U result = 0;
    // The least significant byte comes first: bytes 34 12 give 0x1234.
    for (size_t i = 0; i < sizeof(U); ++i) result = U(result | (U(bytes[i]) << (8 * i)));
    *value = result;
    return kResultSuccess;
}

template <class U>
int32_t gCStream::WriteLE(U value)
{
    static_assert(std::is_unsigned_v<U>);
    uint8_t bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = uint8_t(value >> (8 * i));
    return WriteBytes(bytes, uint32_t(sizeof(U)));
}

namespace {

// Reads a value of any type through the unsigned integer of its width.
template <class U, class T>
int32_t ReadAs(gCStream& stream, T* value, int32_t (gCStream::*read)(U*))
{
    if (!value) return kResultBadParameter;
    // bits starts from *value for the same reason, and *value is replaced only when the read
    // succeeds.
    U bits = std::bit_cast<U>(*value);
    const int32_t rc = (stream.*read)(&bits);
    if (rc == kResultSuccess) *value = std::bit_cast<T>(bits);
    return rc;
}

} // namespace

int32_t gCStream::ReadUInt8(uint8_t* value) { return ReadLE(value); }
int32_t gCStream::ReadUInt16(uint16_t* value) { return ReadLE(value); }
int32_t gCStream::ReadUInt32(uint32_t* value) { return ReadLE(value); }
int32_t gCStream::ReadUInt64(uint64_t* value) { return ReadLE(value); }
int32_t gCStream::ReadInt8(int8_t* value) { return ReadAs<uint8_t>(*this, value, &gCStream::ReadUInt8); }
int32_t gCStream::ReadInt16(int16_t* value) { return ReadAs<uint16_t>(*this, value, &gCStream::ReadUInt16); }
int32_t gCStream::ReadInt32(int32_t* value) { return ReadAs<uint32_t>(*this, value, &gCStream::ReadUInt32); }
int32_t gCStream::ReadInt64(int64_t* value) { return ReadAs<uint64_t>(*this, value, &gCStream::ReadUInt64); }
int32_t gCStream::ReadFloat(float* value) { return ReadAs<uint32_t>(*this, value, &gCStream::ReadUInt32); }
int32_t gCStream::ReadDouble(double* value) { return ReadAs<uint64_t>(*this, value, &gCStream::ReadUInt64); }
int32_t gCStream::ReadBool32(int32_t* value) { return ReadAs<uint32_t>(*this, value, &gCStream::ReadUInt32); }

int32_t gCStream::WriteUInt8(uint8_t value) { return WriteLE(value); }
int32_t gCStream::WriteUInt16(uint16_t value) { return WriteLE(value); }
int32_t gCStream::WriteUInt32(uint32_t value) { return WriteLE(value); }
int32_t gCStream::WriteUInt64(uint64_t value) { return WriteLE(value); }
int32_t gCStream::WriteInt8(int8_t value) { return WriteLE(uint8_t(value)); }
int32_t gCStream::WriteInt16(int16_t value) { return WriteLE(uint16_t(value)); }
int32_t gCStream::WriteInt32(int32_t value) { return WriteLE(uint32_t(value)); }
int32_t gCStream::WriteInt64(int64_t value) { return WriteLE(uint64_t(value)); }
int32_t gCStream::WriteFloat(float value) { return WriteLE(std::bit_cast<uint32_t>(value)); }
int32_t gCStream::WriteDouble(double value) { return WriteLE(std::bit_cast<uint64_t>(value)); }
int32_t gCStream::WriteBool32(int32_t value) { return WriteLE(uint32_t(value)); }

int32_t gCStream::WriteBOM() { return WriteUInt16(0xFEFF); }

gCStream& gCStream::SetNarrowText(int32_t narrow)
{
    // Any nonzero value counts as true; returning *this lets calls be chained.
    narrowText = narrow != 0;
    return *this;
}

int32_t gCStream::AnsiEncoder::Next(uint8_t* out, int32_t capacity)
{
    const char16_t* units = text_.Text();
    const int32_t length = text_.Length();
    int32_t n = 0;
    // Stops at a zero unit, at the end of the text or when out is full; index_ keeps the place for
    // the next call.
    while (n < capacity && index_ < length && units[index_] != 0) {
        const char16_t u = units[index_++];
        int32_t b = gWideToAnsi(u);
        if (b < 0) {
            b = kAnsiDefaultChar;
            // A high surrogate with no mapping that is followed by a low surrogate uses up both
            // units, so one default byte stands for the whole character rather than two.
            if (u >= 0xD800 && u < 0xDC00 && index_ < length && units[index_] >= 0xDC00 && units[index_] < 0xE000)
                ++index_;
        }
        out[n++] = uint8_t(b);
    }
    return n;
}

int64_t gCStream::AnsiEncoder::CountBytes(const gCString& text)
{
    AnsiEncoder encoder(text);
    uint8_t piece[1024];
    int64_t total = 0;
    while (int32_t n = encoder.Next(piece, int32_t(sizeof(piece)))) total += n;
    return total;
}
