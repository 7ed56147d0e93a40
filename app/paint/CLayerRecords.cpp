// Layer records: the chunk layout every list entry writes itself as (painting file and undo history)
// and reads itself back from.
#include <cmath>
#include <cstring>

#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerManager.h"
#include "framework/core/gChunks.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gCStream.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gPngSignature.h"
#include "framework/platform/DecodeBudget.h"

namespace {

constexpr int32_t kPaperRecordSize = 40;
constexpr int32_t kPlaneCount = kCellChannelCount;
// Progress steps of planes 0 to 4 in the writer.
constexpr int32_t kPlaneProgress[kPlaneCount] = {4, 2, 2, 1, 1};

bool IsMemoryStream(const gCStream* stream) { return stream->kind != gCStream::kKindFile; }

int32_t WriteChunkHeader(gCStream* stream, uint32_t id, uint64_t size)
{
    if (int32_t rc = stream->WriteUInt32(id)) return rc;
    return stream->WriteUInt64(size);
}

float ClampUnit(float v)
{
    if (!(v >= 0.0f)) return 0.0f; // NaN too
    return v > 1.0f ? 1.0f : v;
}

int32_t ClampRange(int32_t v, int32_t top) { return v < 0 ? 0 : (v > top ? top : v); }

// A chunk of the text and CR LF as UTF-16, with no zero after it whatever the stream.
int32_t WriteUnterminatedLine(gCStream* stream, uint32_t id, const gCString& text)
{
    if (int32_t rc = WriteChunkHeader(stream, id, uint64_t(text.Length() + 2) * 2)) return rc;
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (int32_t rc = stream->WriteUInt16(uint16_t(text.At(i)))) return rc;
    }
    if (int32_t rc = stream->WriteUInt16(u'\r')) return rc;
    return stream->WriteUInt16(u'\n');
}

} // namespace

// The chunk bounds the read, so a text without a line end cannot run on into the following chunks.
int32_t gReadChunkTextLine(gCStream* stream, uint64_t length, gCString* out)
{
    const uint64_t units = length / 2;
    gCString text;
    char16_t buffer[256];
    uint64_t done = 0;
    bool ended = false;
    while (done < units && !ended) {
        const uint32_t n = uint32_t(units - done < 256 ? units - done : 256);
        if (int32_t rc = stream->ReadBytes(buffer, n * 2)) return rc;
        uint32_t keep = 0;
        while (keep < n && buffer[keep] != u'\n' && buffer[keep] != 0) ++keep;
        if (keep < n) ended = true;
        if (text.AppendUnits(buffer, int32_t(keep))) return kResultNoMemory;
        done += n;
    }
    int32_t len = text.Length();
    while (len > 0) {
        const char16_t c = text.At(len - 1);
        if (c != u'\t' && c != u'\n' && c != u'\r') break;
        --len;
    }
    if (len != text.Length()) text = text.Left(len);
    *out = std::move(text);
    return kResultSuccess;
}

namespace {

// The grain image of a record: PNG data of at most kMaxGrainSide per side. The size is checked in the
// header before anything is decoded, so a damaged record cannot ask for a giant image.
constexpr int32_t kMaxRecordGrainSide = 8192;

bool PngSizeAcceptable(const uint8_t* data, uint64_t n)
{
    if (n < 24 || !gIsPngSignature(data, size_t(n)) || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = (uint32_t(data[16]) << 24) | (uint32_t(data[17]) << 16) | (uint32_t(data[18]) << 8) | data[19];
    const uint32_t h = (uint32_t(data[20]) << 24) | (uint32_t(data[21]) << 16) | (uint32_t(data[22]) << 8) | data[23];
    return w >= 1 && h >= 1 && w <= uint32_t(kMaxRecordGrainSide) && h <= uint32_t(kMaxRecordGrainSide);
}

// Decodes grain PNG data into a new 8-bit image; null on any failure.
CImage8* DecodeGrainPng(gCMemFile& data)
{
    if (!(data.block && data.block->data) || !PngSizeAcceptable(data.block->data, uint64_t(data.size))) return nullptr;
    CImage8* image = new CImage8();
    if (!image) return nullptr;
    if (data.Rewind() != kResultSuccess || gLoadImageFromStream(&data, image, nullptr) != kResultSuccess ||
        !image->pixels) {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace

// ---- writers ---------------------------------------------------------------------------------

int32_t CLayerBase::WriteRecord(gCStream* stream, bool fixedSize)
{
    if (!stream) return kResultBadParameter;
    if (name.Length() > kLayerNameMax) name = name.Left(kLayerNameMax);
    const int32_t n = name.Length();
    const int64_t units = fixedSize ? 256 : n;
    // Streams in memory end a text with a zero; the short record leaves it out, so that its bytes are
    // the same wherever it is written and a stored state can be swapped in place.
    const bool terminated = !fixedSize && IsMemoryStream(stream);
    const uint64_t payload = uint64_t(2 * units + 16 + (terminated ? 2 : 0) + 5 * 16);
    const uint32_t id = kind == kLayerKindPaint ? kChunkLayerProperties : kChunkMarkerProperties;
    if (int32_t rc = WriteChunkHeader(stream, id, payload)) return rc;
    const int64_t start = stream->GetPosition();
    if (int32_t rc = fixedSize ? WriteUnterminatedLine(stream, kChunkLayerName, name)
                               : gWriteChunkString(stream, kChunkLayerName, name))
        return rc;
    if (fixedSize) {
        const int32_t padBytes = 2 * (kLayerNameMax - n > 0 ? kLayerNameMax - n : 0);
        if (int32_t rc = WriteChunkHeader(stream, kChunkLayerRecordPad, uint64_t(padBytes))) return rc;
        static const uint8_t kZeros[2 * kLayerNameMax] = {};
        if (padBytes > 0) {
            if (int32_t rc = stream->WriteBytes(kZeros, uint32_t(padBytes))) return rc;
        }
    }
    if (int32_t rc = gWriteChunkInt(stream, kChunkLayerBlendMode, blendMode)) return rc;
    if (int32_t rc = gWriteChunkInt(stream, kChunkLayerReliefCombine, reliefCombine)) return rc;
    if (int32_t rc = gWriteChunkInt(stream, kChunkLayerVisible, visible)) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kChunkLayerOpacity, opacity)) return rc;
    if (int32_t rc = gWriteChunkInt(stream, kChunkLayerKind, kind)) return rc;
    if (stream->GetPosition() - start != int64_t(payload)) return kResultReadWriteFailed;
    return kResultSuccess;
}

int32_t CLayerBase::Write(gCStream* stream, int32_t unused, gCProgress* progress)
{
    return WriteRecord(stream, false);
}

int32_t CLayerBase::WriteShort(gCStream* stream)
{
    return WriteRecord(stream, true);
}

int32_t CLayer::WritePaperRecord(gCStream* stream, int32_t absoluteStrength)
{
    if (!stream) return kResultBadParameter;
    if (int32_t rc = stream->WriteUInt32(paperColour)) return rc;
    if (int32_t rc = stream->WriteFloat(paperShine)) return rc;
    if (int32_t rc = stream->WriteFloat(absoluteStrength ? std::fabs(grainStrength) : grainStrength)) return rc;
    if (int32_t rc = stream->WriteFloat(paperColourValue)) return rc;
    if (int32_t rc = stream->WriteFloat(grainScale)) return rc;
    if (int32_t rc = stream->WriteFloat(paperReserved)) return rc;
    if (int32_t rc = stream->WriteFloat(opacity)) return rc;
    if (int32_t rc = stream->WriteFloat(paperOpacity)) return rc;
    if (int32_t rc = stream->WriteInt32(visible)) return rc;
    return stream->WriteInt32(paperInThumbnail);
}

int32_t CLayer::Write(gCStream* stream, int32_t unused, gCProgress* progress)
{
    if (!stream) return kResultBadParameter;
    // A plane narrower or lower than its minimum could not be read back: refuse before any byte.
    if (GetWidth() < CPaintCellMap::kMinPlaneSide || GetHeight() < CPaintCellMap::kMinPlaneSide) return kResultBadParameter;
    gCMemFile paper;
    if (int32_t rc = WritePaperRecord(&paper, 1)) return rc;
    gCMemFile grain;
    const bool hasGrain = paperTexture != nullptr;
    if (hasGrain) {
        if (int32_t rc = gSaveImage(&grain, paperTexture, gCString(u"PNG"), gDefaultImageSaveParams)) return rc;
        if (grain.size <= 0 || grain.size > INT32_MAX) return kResultReadWriteFailed;
    }
    uint64_t planeSize[kPlaneCount] = {};
    int32_t runLength[kPlaneCount] = {};
    for (int32_t i = 0; i < kPlaneCount; ++i) planeSize[i] = cells.EstimateChannelSize(i, &runLength[i]);
    if (progress) (void)progress->Advance(1);
    const bool inverted = grainStrength < 0.0f;
    uint64_t total = uint64_t(paper.size) + 12 + (hasGrain ? uint64_t(grain.size) + 12 : 0) + 16 + (inverted ? 16 : 0);
    for (int32_t i = 0; i < kPlaneCount; ++i) total += planeSize[i] + 12;

    if (int32_t rc = WriteChunkHeader(stream, kChunkLayerPaintData, total)) return rc;
    const int64_t start = stream->GetPosition();
    if (int32_t rc = gWriteChunkBytes(stream, kChunkLayerPaper, paper.block->data, int32_t(paper.size))) return rc;
    if (hasGrain) {
        if (int32_t rc = gWriteChunkBytes(stream, kChunkLayerGrainPng, grain.block->data, int32_t(grain.size)))
            return rc;
    }
    if (int32_t rc = gWriteChunkInt(stream, kChunkLayerPlaneCount, kPlaneCount)) return rc;
    for (int32_t i = 0; i < kPlaneCount; ++i) {
        if (int32_t rc = WriteChunkHeader(stream, kChunkLayerPlane, planeSize[i])) return rc;
        if (int32_t rc = cells.SaveChannel(stream, i, runLength[i] == 0)) return rc;
        if (progress) (void)progress->Advance(kPlaneProgress[i]);
    }
    if (inverted) {
        if (int32_t rc = gWriteChunkInt(stream, kChunkLayerInvertedGrain, 1)) return rc;
    }
    if (stream->GetPosition() - start != int64_t(total)) return kResultReadWriteFailed;
    return WriteRecord(stream, false);
}

int32_t CLayer::WriteShort(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    if (int32_t rc = WriteChunkHeader(stream, kChunkLayerPaper, kPaperRecordSize)) return rc;
    if (int32_t rc = WritePaperRecord(stream, 0)) return rc;
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(paperTexture));
    if (int32_t rc = gWriteChunkInt64(stream, kChunkLayerGrainRef, address)) return rc;
    return WriteRecord(stream, true);
}

// ---- readers ---------------------------------------------------------------------------------

int32_t CLayerBase::Read(gCStream* stream, uint64_t limit, gCProgress* progress)
{
    if (!stream) return kResultInvalidFile;
    const int64_t streamLength = stream->GetLength();
    blendMode = 0;
    uint64_t consumed = 0;
    while (!stream->IsAtEnd() && consumed < limit) {
        const int64_t chunkStart = stream->GetPosition();
        uint32_t id = 0;
        int64_t signedLength = 0;
        if (int32_t rc = stream->ReadUInt32(&id)) return rc;
        if (int32_t rc = stream->ReadInt64(&signedLength)) return rc;
        // The short record's padding is empty when the name is as long as a name can be.
        const bool emptyPad = id == kChunkLayerRecordPad && signedLength == 0;
        if ((signedLength < 1 && !emptyPad) || signedLength > streamLength) return kResultInvalidFile;
        uint64_t length = uint64_t(signedLength);
        if (id == kChunkLayerPaintData || id == kChunkMarkerProperties || id == kChunkLayerProperties) {
            length = 0; // a container: its chunks follow and are read by this loop
        } else if (!emptyPad) {
            if (int32_t rc = ReadChunk(stream, id, &length, progress)) return rc;
        }
        if (int32_t rc = stream->Seek(chunkStart + 12 + int64_t(length))) return rc;
        if (progress && streamLength > 0)
            (void)progress->SetFraction(float(stream->GetPosition()) / float(streamLength));
        consumed += length + 12;
    }
    return kResultSuccess;
}

int32_t CLayerBase::ReadChunk(gCStream* stream, uint32_t id, uint64_t* length, gCProgress* progress)
{
    switch (id) {
    case kChunkLayerName:
        return gReadChunkTextLine(stream, *length, &name);
    case kChunkLayerBlendMode: {
        int32_t v = 0;
        if (int32_t rc = stream->ReadInt32(&v)) return rc;
        blendMode = ClampRange(v, 26);
        return kResultSuccess;
    }
    case kChunkLayerKind: {
        int32_t v = 0;
        if (int32_t rc = stream->ReadInt32(&v)) return rc;
        // A marker record may change which kind of marker this is, never turn it into a paint layer.
        if (v < kLayerKindGroupOpen || v > kLayerKindGroupEnd) return kResultInvalidFile;
        kind = v;
        return kResultSuccess;
    }
    case kChunkLayerReliefCombine: {
        int32_t v = 0;
        if (int32_t rc = stream->ReadInt32(&v)) return rc;
        reliefCombine = ClampRange(v, 2);
        return kResultSuccess;
    }
    case kChunkLayerVisible: {
        int32_t v = 0;
        if (int32_t rc = stream->ReadInt32(&v)) return rc;
        visible = v != 0 ? 1 : 0;
        return kResultSuccess;
    }
    case kChunkLayerOpacity: {
        float v = 0.0f;
        if (int32_t rc = stream->ReadFloat(&v)) return rc;
        opacity = ClampUnit(v);
        return kResultSuccess;
    }
    default:
        return kResultSuccess;
    }
}

int32_t CLayer::Read(gCStream* stream, uint64_t limit, gCProgress* progress)
{
    grainChunkRead = false;
    grainLost = false;
    return CLayerBase::Read(stream, limit, progress);
}

int32_t CLayer::ReadChunk(gCStream* stream, uint32_t id, uint64_t* length, gCProgress* progress)
{
    switch (id) {
    case kChunkLayerPaper: {
        // Read whole before any of it is taken: a record cut short leaves the layer as it was.
        uint32_t colour = 0;
        float values[7] = {};
        int32_t flags[2] = {};
        if (int32_t rc = stream->ReadUInt32(&colour)) return rc;
        for (float& value : values) {
            if (int32_t rc = stream->ReadFloat(&value)) return rc;
        }
        for (int32_t& flag : flags) {
            if (int32_t rc = stream->ReadInt32(&flag)) return rc;
        }
        // Values from files feed integer arithmetic per cell: out-of-range ones are brought back.
        paperColour = colour;
        paperShine = gClampPaperUnit(values[0], kDefaultPaperShine);
        grainStrength = gClampGrainStrength(values[1], kDefaultGrainStrength);
        paperColourValue = gClampPaperUnit(values[2], kDefaultPaperColourValue);
        grainScale = gClampPaperUnit(values[3], kDefaultGrainScale);
        paperReserved = values[4];
        opacity = ClampUnit(values[5]);
        paperOpacity = gClampPaperUnit(values[6], kDefaultPaperOpacity);
        visible = flags[0];
        paperInThumbnail = flags[1];
        dirtyRect = cells.rect;
        return kResultSuccess;
    }
    case kChunkLayerGrainPng: {
        // Any failure drops the image and keeps the current one. A second grain of the record, and
        // any grain once the read's decode budget is spent, is passed over undecoded. The program
        // stores grains as PNG alone: any other picture is passed over undecoded too. A grain that
        // does not come in for any reason but the spent budget (whose read knows already) is noted.
        if (grainChunkRead) return kResultSuccess;
        grainChunkRead = true;
        if (*length < sizeof kPngSignature || !gIsPngStream(stream)) {
            grainLost = true;
            return kResultSuccess;
        }
        if (!platform::ChargeDecodeWork(0)) return kResultSuccess;
        CImage8* image = nullptr;
        gCMemFile data;
        if (*length <= uint64_t(UINT32_MAX) && data.Extend(uint32_t(*length)) == kResultSuccess && data.block &&
            data.block->data && stream->ReadBytes(data.block->data, uint32_t(*length)) == kResultSuccess)
            image = DecodeGrainPng(data);
        if (image) SetPaperTexture(image);
        else grainLost = true;
        return kResultSuccess;
    }
    case kChunkLayerPlaneCount: {
        int32_t count = 0;
        if (int32_t rc = stream->ReadInt32(&count)) return rc;
        if (count < 0 || count > kPlaneCount) return kResultReadWriteFailed;
        dirtyRect = cells.rect;
        const int64_t streamLength = stream->GetLength();
        for (int32_t i = 0; i < count; ++i) {
            uint32_t planeId = 0;
            if (int32_t rc = stream->ReadUInt32(&planeId)) return rc;
            if (planeId != kChunkLayerPlane) continue;
            int64_t planeLength = 0;
            if (int32_t rc = stream->ReadInt64(&planeLength)) return rc;
            if (planeLength < 0 || planeLength > streamLength) return kResultInvalidFile;
            const int64_t planeStart = stream->GetPosition();
            // Only a layer made for the read (undo replay) takes its size from the first plane; a
            // sized layer keeps matching the canvas and refuses a plane of another size.
            const bool takeSize = i == 0 && !cells.HasSize();
            if (int32_t rc = cells.LoadChannel(stream, i, takeSize)) return rc;
            if (int32_t rc = stream->Seek(planeStart + planeLength)) return rc;
            if (progress && streamLength > 0)
                (void)progress->SetFraction(float(stream->GetPosition()) / float(streamLength));
            *length += uint64_t(planeLength) + 12;
        }
        dirtyRect = cells.rect;
        return kResultSuccess;
    }
    case kChunkLayerInvertedGrain: {
        int32_t v = 0;
        if (int32_t rc = stream->ReadInt32(&v)) return rc;
        if (v != 0) grainStrength = -std::fabs(grainStrength);
        return kResultSuccess;
    }
    case kChunkLayerGrainRef: {
        uint64_t address = 0;
        if (stream->ReadUInt64(&address) != kResultSuccess || address == 0) return kResultSuccess;
        // The pool only compares the address with what it holds; it is used as an object only once
        // a pool vouches for it.
        TexturePoolQuery query;
        query.image = reinterpret_cast<const gCResourceObject*>(uintptr_t(address));
        const int32_t answer = QueryBackbone(kMsgIsTexturePooled, this, gMessageValue(&query));
        if (answer == kResultSuccess && query.pooled) {
            auto* object = const_cast<gCResourceObject*>(query.image);
            if (auto* image = dynamic_cast<CImage8*>(object)) SetPaperTexture(image);
        }
        return kResultSuccess;
    }
    case kChunkLayerKind: {
        int32_t v = 0;
        if (int32_t rc = stream->ReadInt32(&v)) return rc;
        // A paint layer stays a paint layer: its cells and paper belong to this class.
        if (v != kLayerKindPaint) return kResultInvalidFile;
        kind = v;
        return kResultSuccess;
    }
    default:
        return CLayerBase::ReadChunk(stream, id, length, progress);
    }
}
