/*
 * Parses and checks a RIFF WAVE header byte by byte from a stream. It checks the fixed 20-byte
 * head, then the 16 PCM fields of "fmt ", then walks the chunk headers that follow, skipping one
 * "fact", until it reaches "data". Every read goes through ReadAt, which seeks first, so the walk
 * depends on explicit positions, not on where the stream was left. Each refusal sets the optional
 * reason text and returns kResultInvalidFile.
 */
#include "framework/core/gWaveHeader.h"

#include <cstring>

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr int64_t kChunkHeader = 8;
constexpr int64_t kFormatFields = 16; // tag, channels, rate, average rate, block align, bits

// Little-endian fields, as RIFF stores them.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
bool Is(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

int32_t Refuse(const char** reason, const char* why)
{
    if (reason) *reason = why;
    return kResultInvalidFile;
}

// n bytes at the position, all of them: the stream's reads stop quietly at its end.
int32_t ReadAt(gCStream* stream, int64_t at, uint8_t* out, uint32_t n)
{
    if (int32_t rc = stream->Seek(at)) return rc;
    if (int32_t rc = stream->ReadBytes(out, n)) return rc;
    // A short read is only visible in how far the position moved.
    return stream->GetPosition() - at == int64_t(n) ? kResultSuccess : kResultReadWriteFailed;
}

bool IsExpectedChunk(const uint8_t* id) { return Is(id, "fact") || Is(id, "data"); }

// The header of the chunk that follows one of previousLength bytes ending at at. Writers that keep to
// the RIFF rule put a pad byte behind an odd length, others do not: both are taken.
int32_t ReadNextChunk(gCStream* stream, int64_t& at, int64_t end, uint32_t previousLength, uint8_t header[8])
{
    // Running out of room for a header means no "data" chunk was found.
    if (end - at < kChunkHeader) return kResultInvalidFile;
    if (int32_t rc = ReadAt(stream, at, header, kChunkHeader)) return rc;
    // Only after an odd length, and only when the unpadded read did not find "fact" or "data", is
    // one byte later tried; at moves past the pad only if that read finds one of them.
    if ((previousLength & 1) && !IsExpectedChunk(header) && end - (at + 1) >= kChunkHeader) {
        uint8_t padded[kChunkHeader];
        if (int32_t rc = ReadAt(stream, at + 1, padded, kChunkHeader)) return rc;
        if (IsExpectedChunk(padded)) {
            std::memcpy(header, padded, kChunkHeader);
            ++at;
            return kResultSuccess;
        }
        return stream->Seek(at + kChunkHeader);
    }
    return kResultSuccess;
}

} // namespace

int32_t gReadWaveHeader(gCStream* stream, gWaveFormat* format, uint32_t* dataLength, const char** reason)
{
    if (!stream || !format || !dataLength) return kResultBadParameter;
    const int64_t start = stream->GetPosition();
    const int64_t end = stream->GetLength();
    // The 20 bytes are "RIFF", its length, "WAVE", "fmt " and the "fmt " length.
    if (start < 0 || end - start < kWaveMinimumBytes) return Refuse(reason, "too short for a RIFF WAVE file");

    uint8_t head[kWaveMinimumBytes];
    if (int32_t rc = ReadAt(stream, start, head, sizeof head)) return rc;
    if (!Is(head, "RIFF")) {
        if (reason) *reason = "not a RIFF file";
        return kResultNotWritten;
    }
    // The RIFF length counts the bytes behind its own 8-byte header.
    if (int64_t(U32(head + 4)) > end - start - kChunkHeader) return Refuse(reason, "the RIFF length runs past the end");
    if (!Is(head + 8, "WAVE")) return Refuse(reason, "not a WAVE file");
    if (!Is(head + 12, "fmt ")) return Refuse(reason, "the first chunk is not \"fmt \"");
    const uint32_t formatLength = U32(head + 16);
    if (formatLength < kFormatFields) return Refuse(reason, "the \"fmt \" chunk is too short");
    // The "fmt " payload must fit behind the 20 head bytes.
    if (int64_t(formatLength) > end - start - kWaveMinimumBytes) return Refuse(reason, "the \"fmt \" chunk runs past the end");

    uint8_t fields[kFormatFields];
    if (int32_t rc = ReadAt(stream, start + kWaveMinimumBytes, fields, sizeof fields)) return rc;
    const uint16_t tag = U16(fields);
    const uint16_t channels = U16(fields + 2);
    const uint32_t rate = U32(fields + 4);
    // The average rate at offset 8 is not read.
    const uint16_t blockAlign = U16(fields + 12);
    uint16_t bits = U16(fields + 14);
    if (tag != kFormatPcm) return Refuse(reason, "not PCM samples (format tag other than 1)");
    if (channels != 1 && channels != 2) return Refuse(reason, "not one or two channels");
    if (blockAlign == 0) return Refuse(reason, "block align 0");
    // A zero bits field with block align 1 is taken as 8-bit mono-sized samples.
    if (bits == 0 && blockAlign == 1) bits = 8;
    if (bits != 8 && bits != 16) return Refuse(reason, "not 8 or 16 bits per sample");
    // For example, 2 channels of 16 bits need block align 2 * 16 / 8 = 4.
    if (blockAlign != channels * bits / 8) return Refuse(reason, "block align differs from channels x bits / 8");

    int64_t at = start + kWaveMinimumBytes + formatLength;
    uint32_t previousLength = formatLength;
    bool factSeen = false;
    uint8_t chunk[kChunkHeader];
    // Each turn reads the header behind the previous chunk, whose length is passed on for the pad
    // check.
    for (;;) {
        if (int32_t rc = ReadNextChunk(stream, at, end, previousLength, chunk))
            return rc == kResultInvalidFile ? Refuse(reason, "no \"data\" chunk before the end") : rc;
        previousLength = U32(chunk + 4);
        if (Is(chunk, "fact") && !factSeen) {
            factSeen = true;
            // Only the first "fact" is skipped. A second one falls through to the refusal below.
            at += kChunkHeader + int64_t(previousLength);
            continue;
        }
        if (!Is(chunk, "data")) return Refuse(reason, "a chunk other than \"fact\" before \"data\"");
        break;
    }
    // The last header read ended here, so the stream already stands at the first sample.
    const int64_t dataStart = at + kChunkHeader;
    // The data length may not exceed the bytes behind its header, though trailing bytes are
    // allowed.
    if (int64_t(previousLength) > end - dataStart) return Refuse(reason, "the samples run past the end");
    format->bits = bits;
    format->channels = channels;
    format->rate = int32_t(rate);
    *dataLength = previousLength;
    return kResultSuccess;
}
