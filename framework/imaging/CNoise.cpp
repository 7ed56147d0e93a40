/*
 * Writes a noise holder's settings as a 'nois' chunk of typed sub-chunks and reads them back. Each
 * read goes through the same setters a caller would use, so the function pointers, the scale
 * limits and the dirty flag stay consistent. Chunk sizes are written as a zero placeholder and
 * patched once the body is known; the gradient is nested as its own sized chunk.
 */
#include "framework/imaging/CNoise.h"

#include "framework/core/gCStream.h"
#include "framework/core/gChunks.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gCNoiseSeed.h"

namespace {

// Writes a chunk header whose size is patched in by EndChunk once the body is written.
int32_t BeginChunk(gCStream* stream, uint32_t type, int64_t* sizePosition)
{
    if (int32_t rc = stream->WriteUInt32(type)) return rc;
    if (int32_t rc = stream->GetPosition64(sizePosition)) return rc;
    return stream->WriteInt64(0);
}

int32_t EndChunk(gCStream* stream, int64_t sizePosition)
{
    int64_t end = 0;
    if (int32_t rc = stream->GetPosition64(&end)) return rc;
    if (int32_t rc = stream->Seek(sizePosition)) return rc;
    // The size counts only the bytes after the 8-byte size field: a field at 100 with the body
    // ending at 140 stores 32. Seeking back to the end afterwards lets the next write append
    // instead of overwriting the body.
    if (int32_t rc = stream->WriteInt64(end - sizePosition - 8)) return rc;
    return stream->Seek(end);
}

} // namespace

CNoise::CNoise()
{
    gradient.SetGrey16(1);
    // Both function pointers are fetched for the default type 4 and blend 0, so they match the
    // field defaults before any setter runs.
    typeFunction = gNoiseTypeFunction(type);
    blendFunction = GetBlendFunction(blend);
    gFillNoiseGradients();
}

CNoise::~CNoise() = default;

void CNoise::SetType(int32_t newType)
{
    type = newType;
    dirty = 1;
    typeFunction = gNoiseTypeFunction(newType);
}

void CNoise::SetBlend(int32_t mode)
{
    blend = mode;
    dirty = 1;
    blendFunction = GetBlendFunction(mode);
    if (mode == kBlendSecondType) {
        const uint32_t r = gNoiseSeed.Next();
        // The drawn value is scaled by the type count and shifted down 16 bits. For a value below
        // 65536 the index falls from 0 to kNoiseTypeCount - 1; for example, 32768 gives half the
        // count, rounded down.
        secondType = int32_t((r * uint32_t(kNoiseTypeCount)) >> 16);
        secondTypeFunction = gNoiseTypeFunction(secondType);
        SetType(type);
    }
}

void CNoise::SetScaleX(float x)
{
    scaleX = x;
    // With x = 3 the other scale is held within 0.1 to 90, so a scaleY of 0.05 becomes 0.1.
    if (scaleY < x / 30.0f) scaleY = x / 30.0f;
    if (scaleY > x * 30.0f) scaleY = x * 30.0f;
    dirty = 1;
}

void CNoise::SetScaleY(float y)
{
    scaleY = y;
    if (scaleX < y / 30.0f) scaleX = y / 30.0f;
    if (scaleX > y * 30.0f) scaleX = y * 30.0f;
    dirty = 1;
}

int32_t CNoise::Save(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    int64_t noiseSize = 0;
    if (int32_t rc = BeginChunk(stream, kChunkNoise, &noiseSize)) return rc;
    if (int32_t rc = gWriteChunkFPoint(stream, kChunkScale, gCFPoint{scaleX, scaleY})) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kChunkAngle, angle)) return rc;
    if (int32_t rc = gWriteChunkInt(stream, kChunkActive, active)) return rc;
    if (int32_t rc = gWriteChunkFPoint(stream, kChunkPan, gCFPoint{panX, panY})) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kChunkAmount, blendAmount)) return rc;
    if (int32_t rc = gWriteChunkUInt(stream, kChunkType, uint32_t(type))) return rc;
    if (int32_t rc = gWriteChunkUInt(stream, kChunkBlend, uint32_t(blend))) return rc;
    int64_t gradientSize = 0;
    // The gradient writes its own body, so it is wrapped in a chunk whose size is patched after
    // it.
    if (int32_t rc = BeginChunk(stream, kChunkGradient, &gradientSize)) return rc;
    if (int32_t rc = gradient.Write(stream)) return rc;
    if (int32_t rc = EndChunk(stream, gradientSize)) return rc;
    if (int32_t rc = gWriteChunkInt64(stream, kChunkSeed, seed)) return rc;
    // Closing the outer chunk last makes its size cover every sub-chunk, the gradient's included.
    return EndChunk(stream, noiseSize);
}

int32_t CNoise::Load(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    uint32_t tag = 0;
    if (int32_t rc = stream->ReadUInt32(&tag)) return rc;
    if (tag != kChunkNoise) return kResultBadParameter;
    int64_t length = 0;
    if (int32_t rc = stream->ReadInt64(&length)) return rc;
    // An empty body holds no settings: nothing changes.
    if (stream->IsAtEnd() || length == 0) return kResultSuccess;

    // The body is read through the shared chunk reader: the 'nois' size must fit the stream and
    // every sub-chunk's size must fit the body, and each handler sees only its own payload.
    return gReadChunkGroup(*stream, length, [this](gCChunk& chunk) -> int32_t {
        gCStream& in = chunk.Payload();
        // Each fixed-size field is checked against its sub-chunk's size before it is read, so a
        // short chunk fails as an invalid file before anything is read.
        auto need = [&chunk](int64_t bytes) { return chunk.size >= bytes; };
        switch (chunk.type) {
        case kChunkScale: {
            if (!need(8)) return kResultInvalidFile;
            float x = 0.0f, y = 0.0f;
            if (int32_t rc = in.ReadFloat(&x)) return rc;
            if (int32_t rc = in.ReadFloat(&y)) return rc;
            // Y is applied last, so it is kept as read and X is pulled within a factor of 30 of
            // it: x 0.1 with y 6 ends as x 0.2, y 6.
            SetScaleX(x);
            SetScaleY(y);
            break;
        }
        case kChunkAngle:
            if (!need(4)) return kResultInvalidFile;
            if (int32_t rc = in.ReadFloat(&angle)) return rc;
            break;
        case kChunkActive:
            if (!need(4)) return kResultInvalidFile;
            if (int32_t rc = in.ReadBool32(&active)) return rc;
            break;
        case kChunkPan:
            if (!need(8)) return kResultInvalidFile;
            if (int32_t rc = in.ReadFloat(&panX)) return rc;
            if (int32_t rc = in.ReadFloat(&panY)) return rc;
            break;
        case kChunkAmount:
            if (!need(4)) return kResultInvalidFile;
            if (int32_t rc = in.ReadFloat(&blendAmount)) return rc;
            break;
        case kChunkType: {
            if (!need(4)) return kResultInvalidFile;
            uint32_t value = 0;
            if (int32_t rc = in.ReadUInt32(&value)) return rc;
            // Type and blend go through their setters so the function pointers follow; a blend of
            // 11 also advances gNoiseSeed on every load.
            SetType(int32_t(value));
            break;
        }
        case kChunkBlend: {
            if (!need(4)) return kResultInvalidFile;
            uint32_t value = 0;
            if (int32_t rc = in.ReadUInt32(&value)) return rc;
            SetBlend(int32_t(value));
            break;
        }
        case kChunkGradient:
            // The gradient reads its own payload, with no size check here.
            if (int32_t rc = gradient.Read(&in)) return rc;
            break;
        case kChunkSeed:
            if (!need(8)) return kResultInvalidFile;
            if (int32_t rc = in.ReadUInt64(&seed)) return rc;
            break;
        default:
            return kResultSuccess; // skipped by its size
        }
        // Only known chunks mark the settings dirty; unknown ones return before this.
        dirty = 1;
        return kResultSuccess;
    });
}
