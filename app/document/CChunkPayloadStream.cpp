/*
 * Presents a window of another stream, given by start and length, as a stream of its own: each
 * position is the source's position minus start, seeks are checked against 0..length and passed on
 * as start plus position, and reads are clipped at the window's end. Text reads all go through
 * ReadUnits, which pulls one or two bytes per unit through ReadBytes until a terminator, and every
 * write fails. The source's position is the only position kept, so any other code that moves the
 * source also moves this view.
 */
#include "app/document/CChunkPayloadStream.h"

#include <algorithm>

#include "framework/core/gAnsiText.h"
#include "framework/core/gResult.h"

CChunkPayloadStream::CChunkPayloadStream(gCStream& source, int64_t start, int64_t length)
    : gCStream(source.kind), source_(source), start_(start), length_(length < 0 ? 0 : length)
{
    error = source_.Seek(start_);
}

int64_t CChunkPayloadStream::GetPosition()
{
    const int64_t at = source_.GetPosition();
    // A source placed before start gives -1, which GetPosition64 turns into a failure and IsAtEnd
    // treats as the end. For example, with start 100 and the source at 130, the answer is 30.
    return at < start_ ? -1 : at - start_;
}

int32_t CChunkPayloadStream::GetPosition64(int64_t* position)
{
    if (!position) return kResultBadParameter;
    *position = GetPosition();
    return *position < 0 ? kResultReadWriteFailed : kResultSuccess;
}

int32_t CChunkPayloadStream::GetPosition32(int32_t* position)
{
    int64_t at = 0;
    if (!position) return kResultBadParameter;
    const int32_t rc = GetPosition64(&at);
    *position = int32_t(uint32_t(uint64_t(at)));
    return rc;
}

int32_t CChunkPayloadStream::Seek(int64_t position)
{
    // A position equal to length is allowed, which lets SeekToEnd work, and a refused position
    // leaves the source where it was.
    if (position < 0 || position > length_) return kResultReadWriteFailed;
    return source_.Seek(start_ + position);
}

int32_t CChunkPayloadStream::ReadBytes(void* destination, uint32_t n)
{
    if (error) return error;
    if (!destination && n) return kResultBadParameter;
    const int64_t at = GetPosition();
    if (at < 0 || at >= length_) return kResultReadWriteFailed;
    // A read that would pass the end is clipped: with length 10, position 7 and n 8, only 3 bytes
    // are read.
    const int64_t take = std::min<int64_t>(n, length_ - at);
    if (int32_t rc = source_.ReadBytes(destination, uint32_t(take))) return rc;
    // If the source reports success but moved by anything other than take bytes, the read still
    // fails.
    return source_.GetPosition() == start_ + at + take ? kResultSuccess : kResultReadWriteFailed;
}

int32_t CChunkPayloadStream::ReadUnits(gCString* out, int32_t unitBytes, bool stopAtReturn)
{
    if (!out) return kResultBadParameter;
    gCString text;
    for (;;) {
        if (IsAtEnd()) {
            *out = std::move(text);
            return kResultReadWriteFailed; // no terminator inside the payload
        }
        uint8_t bytes[2] = {0, 0};
        // With two-byte units and one byte left, ReadBytes reads only that byte and bytes[1] stays
        // 0, so the last unit is built from one byte.
        if (int32_t rc = ReadBytes(bytes, uint32_t(unitBytes))) return rc;
        // Two-byte units are little-endian, so the bytes 0x41 0x00 give u'A'.
        const char16_t unit = unitBytes == 1 ? gAnsiToWide(bytes[0]) : char16_t(bytes[0] | (bytes[1] << 8));
        // The terminator is consumed but not stored in the text.
        if (unit == 0 || (stopAtReturn && unit == u'\r')) break;
        // When the append fails, out keeps its earlier value.
        if (text.AppendUnits(&unit, 1)) return kResultNoMemory;
    }
    *out = std::move(text);
    return kResultSuccess;
}

int32_t CChunkPayloadStream::ReadNarrowString(gCString* out) { return ReadUnits(out, 1, false); }
// ReadLine stops only at a zero, while ReadText also stops at a carriage return, and both take
// their unit size from narrowText.
int32_t CChunkPayloadStream::ReadLine(gCString* out) { return ReadUnits(out, narrowText ? 1 : 2, false); }
int32_t CChunkPayloadStream::ReadText(gCString* out) { return ReadUnits(out, narrowText ? 1 : 2, true); }
int32_t CChunkPayloadStream::WriteLine(const gCString&, bool) { return kResultInvalidFile; }
int32_t CChunkPayloadStream::WriteString(const gCString&, bool) { return kResultInvalidFile; }
int32_t CChunkPayloadStream::WriteBytes(const void*, uint32_t) { return kResultInvalidFile; }
