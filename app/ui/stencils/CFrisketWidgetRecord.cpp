// The stencil record: one chunk block that the undo history stores and hands back. Blocks also arrive
// from painting files and undo files, so every size is checked against what the block and the stream
// hold before anything is read.
#include <algorithm>
#include <cmath>

#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCStream.h"
#include "framework/core/gChunks.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gChunkImage.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gPngSignature.h"
#include "framework/platform/DecodeBudget.h"

namespace {

constexpr uint32_t kBlock = 0xFF003800;
constexpr uint32_t kScale = 0xFF003801;
constexpr uint32_t kRotation = 0xFF003802;
constexpr uint32_t kPivotOffset = 0xFF003803;
constexpr uint32_t kPosition = 0xFF003804;
constexpr uint32_t kOption1 = 0xFF003805;
constexpr uint32_t kOption2 = 0xFF003806;
constexpr uint32_t kOption3 = 0xFF003807;
constexpr uint32_t kKind = 0xFF003808;
constexpr uint32_t kMode = 0xFF003809;
constexpr uint32_t kRulerLength = 0xFF00380A;
constexpr uint32_t kFirstEdgeUnit = 0xFF00380B;
constexpr uint32_t kSecondEdgeUnit = 0xFF00380C;
constexpr uint32_t kMaskImage = 0xFF00380D;
constexpr uint32_t kShown = 0xFF00380E;

constexpr uint64_t kHeader = 12;

} // namespace

int32_t CFrisketWidget::Write(gCStream* stream, int32_t withImage)
{
    if (!stream) return kResultBadParameter;
    if (int32_t rc = stream->WriteUInt32(kBlock)) return rc;
    const int64_t sizeAt = stream->GetPosition();
    if (int32_t rc = stream->WriteUInt64(0)) return rc;
    const int64_t dataStart = stream->GetPosition();

    int32_t rc = gWriteChunkFloat(stream, kScale, scale);
    if (!rc) rc = gWriteChunkFloat(stream, kRotation, rotation);
    if (!rc) rc = gWriteChunkFPoint(stream, kPivotOffset, pivotOffset);
    if (!rc) rc = gWriteChunkFPoint(stream, kPosition, position);
    if (!rc) rc = gWriteChunkInt(stream, kOption1, option1);
    if (!rc) rc = gWriteChunkInt(stream, kOption2, option2);
    if (!rc) rc = gWriteChunkInt(stream, kOption3, option3);
    if (!rc) rc = gWriteChunkInt(stream, kKind, kind);
    if (!rc) rc = gWriteChunkInt(stream, kMode, mode);
    if (!rc) rc = gWriteChunkFloat(stream, kRulerLength, rulerLength);
    if (!rc) rc = gWriteChunkInt(stream, kFirstEdgeUnit, firstEdgeUnit);
    if (!rc) rc = gWriteChunkInt(stream, kSecondEdgeUnit, secondEdgeUnit);
    if (!rc) rc = gWriteChunkInt(stream, kShown, IsShownToKeep());
    CImage8* source = GetSourceImage();
    if (!rc && kind != kKindRuler && source && source->pixels && withImage)
        rc = gWriteChunkImage(stream, kMaskImage, source, gCString(u"PNG"));
    if (rc) return rc;

    const int64_t end = stream->GetPosition();
    if (int32_t r = stream->Seek(sizeAt)) return r;
    if (int32_t r = stream->WriteUInt64(uint64_t(end - dataStart))) return r;
    return stream->Seek(end);
}

int32_t CFrisketWidget::ReadMaskImage(gCStream* stream, uint64_t size)
{
    // An image that is too large or cannot be decoded is left out; the rest of the record stands.
    if (size > kMaxEncodedImageBytes) return kResultSuccess;
    // Masks are stored as PNG alone: any other picture is left out before a decoder sees it, and
    // noted, as a painting's read takes it for damage.
    if (size < sizeof kPngSignature || !gIsPngStream(stream)) {
        maskNotPng = 1;
        return kResultSuccess;
    }
    CMemBlock block;
    if (!block.SetSize(int32_t(size), false)) return kResultSuccess;
    if (int32_t rc = stream->ReadBytes(block.data, uint32_t(size))) return rc;
    gCMemFile encoded(&block);
    int32_t w = 0, h = 0;
    if (gReadImageSize(&encoded, &w, &h) != kResultSuccess) return kResultSuccess;
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return kResultSuccess;
    const int64_t pixels = int64_t(w) * int64_t(h);
    // A read whose decode budget is spent decodes nothing more.
    const bool budgetSpent = !platform::ChargeDecodeWork(0);
    if (budgetSpent || (maskPixelBudget >= 0 && pixels > maskPixelBudget) ||
        (maskDecodeLeft && pixels > *maskDecodeLeft)) {
        maskLeftOut = 1;
        return kResultSuccess;
    }
    // Charged before the decode: a mask that fails to decode has cost its pixels all the same.
    if (maskDecodeLeft) *maskDecodeLeft -= pixels;
    auto* image = new CImage8;
    if (!image) return kResultSuccess;
    // Read alone (an undo step), the decode may cost what a sound mask of its size needs.
    const platform::DefaultDecodeBudget budget(gSoundDecodeWork(w, h));
    // The decoder must give the size the header promised, the size that was charged.
    if (encoded.Rewind() != kResultSuccess || gLoadImageFromStream(&encoded, image, nullptr) != kResultSuccess ||
        image->width != w || image->height != h || SetImage(image) != kResultSuccess)
        delete image;
    return kResultSuccess;
}

float CFrisketWidget::KeptScale(float s) const { return std::clamp(s, LowestScale(maskBounds), kMaxScale); }

int32_t CFrisketWidget::Read(gCStream* stream, uint64_t limit)
{
    if (!stream) return kResultBadParameter;
    shownOnRead = 1;
    maskNotPng = 0;
    uint64_t consumed = 0;
    // The one mask of the record, decoded once everything else has read whole: a damaged record
    // costs no decode.
    int64_t maskAt = -1;
    uint64_t maskSize = 0;
    while (!stream->IsAtEnd() && consumed < limit) {
        const int64_t at = stream->GetPosition();
        const int64_t length = stream->GetLength();
        if (at < 0 || length < at) return kResultInvalidFile;
        const uint64_t inStream = uint64_t(length - at);
        const uint64_t inBlock = limit - consumed;
        // A header cut short by the end of the block or of the stream.
        if (inStream < kHeader || inBlock < kHeader) return kResultInvalidFile;
        uint32_t id = 0;
        uint64_t size = 0;
        if (int32_t rc = stream->ReadUInt32(&id)) return rc;
        if (int32_t rc = stream->ReadUInt64(&size)) return rc;
        // A payload must lie inside the stream and, but for the block header (whose size need not
        // match the limit), inside the block.
        if (size < 1 || size > inStream - kHeader) return kResultInvalidFile;
        if (id != kBlock && size > inBlock - kHeader) return kResultInvalidFile;

        const auto need = [size](uint64_t bytes) { return size >= bytes ? kResultSuccess : kResultInvalidFile; };
        // A value that is not a number or is infinite is damage; finite ones are kept within the
        // ranges the setters keep, so that placing the stencil stays within bounds.
        const auto readFinite = [stream](float* out) -> int32_t {
            if (int32_t rc = stream->ReadFloat(out)) return rc;
            return std::isfinite(*out) ? kResultSuccess : kResultInvalidFile;
        };
        gCFPoint value{};
        int32_t rc = kResultSuccess;
        switch (id) {
        case kBlock:
            // The chunks inside the block follow at once.
            size = 0;
            break;
        case kScale:
            if (!(rc = need(4)) && !(rc = readFinite(&value.x))) scale = KeptScale(value.x);
            break;
        case kRotation:
            if (!(rc = need(4)) && !(rc = readFinite(&value.x))) rotation = WrapRotation(value.x);
            break;
        case kPivotOffset:
            if (!(rc = need(8)) && !(rc = readFinite(&value.x)) && !(rc = readFinite(&value.y)))
                (void)SetPivotOffset(&value, 0);
            break;
        case kPosition:
            if (!(rc = need(8)) && !(rc = readFinite(&value.x)) && !(rc = readFinite(&value.y)))
                (void)SetPosition(&value, 0);
            break;
        case kOption1:
            if (!(rc = need(4))) rc = stream->ReadInt32(&option1);
            break;
        case kOption2:
            if (!(rc = need(4))) rc = stream->ReadInt32(&option2);
            break;
        case kOption3:
            if (!(rc = need(4))) rc = stream->ReadInt32(&option3);
            break;
        case kKind:
            if (!(rc = need(4))) rc = stream->ReadInt32(&kind);
            break;
        case kMode:
            if (!(rc = need(4)) && !(rc = stream->ReadInt32(&mode))) ApplyModeLook(mode);
            break;
        case kRulerLength:
            if (!(rc = need(4)) && !(rc = readFinite(&value.x))) rulerLength = std::clamp(value.x, 0.0f, kMaxRulerLength);
            break;
        case kFirstEdgeUnit:
            if (!(rc = need(4)) && !(rc = stream->ReadInt32(&firstEdgeUnit))) firstEdgeUnit = std::clamp(firstEdgeUnit, 0, 4);
            break;
        case kSecondEdgeUnit:
            if (!(rc = need(4)) && !(rc = stream->ReadInt32(&secondEdgeUnit)))
                secondEdgeUnit = std::clamp(secondEdgeUnit, 0, 4);
            break;
        case kShown:
            if (!(rc = need(4))) rc = stream->ReadInt32(&shownOnRead);
            break;
        case kMaskImage:
            if (maskAt >= 0) return kResultInvalidFile; // a record has one mask
            maskAt = at + int64_t(kHeader);
            maskSize = size;
            break;
        default: break;
        }
        if (rc) return rc;
        if (int32_t r = stream->Seek(at + int64_t(kHeader + size))) return r;
        consumed += kHeader + size;
    }
    if (maskAt >= 0) {
        const int64_t end = stream->GetPosition();
        if (int32_t rc = stream->Seek(maskAt)) return rc;
        if (int32_t rc = ReadMaskImage(stream, maskSize)) return rc;
        if (int32_t rc = stream->Seek(end)) return rc;
    }
    // The mask may have come after the scale, and its size sets the lowest scale.
    scale = KeptScale(scale);
    dirty = 1;
    return kResultSuccess;
}
