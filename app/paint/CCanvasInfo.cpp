/*
 * Holds the paper settings and moves them between a chunked paper file and the grain images. Texts
 * come from an installable lookup, with built-in fallbacks. Read checks the header line, then
 * walks chunks of a type and a 64-bit size, seeking past each one whether it was understood or
 * not. After every chunk it clamps the values. Write and SaveToFile produce the same layout, and
 * SaveToFile replaces the old file only on success. The grain comes from one of three places: the
 * embedded grey image when no grain name is set, a named resource, or an image file.
 * CreatePreviewImage yields pixels, and LoadGrain turns them into grey.
 */
#include "app/paint/CCanvasInfo.h"

#include <cmath>
#include <cstring>

#include "app/paint/CLayerBase.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gChunks.h"
#include "framework/core/gPlainFileName.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"

namespace {

gPaperTextLookup gTextLookup = nullptr;

gCString BuiltInText(int64_t textId)
{
    // Only these two ids have texts of their own. Every other id gets an error text starting with
    // '%', which Write refuses as a header.
    if (textId == kTextPaperFileHeader) return gCString(u"Tintora Paper File");
    if (textId == kTextPaperImageFolder) return gCString(u"Canvases:");
    return gCString(u"%%String Table Error");
}

// Drops the line end a line reader leaves attached.
void StripLineEnd(gCString* text)
{
    int32_t len = text->Length();
    while (len > 0 && (text->At(len - 1) == u'\r' || text->At(len - 1) == u'\n')) --len;
    if (len != text->Length()) *text = text->Left(len);
}

bool GrainSideAcceptable(int32_t width, int32_t height)
{
    // Both sides must lie in 1..kMaxGrainSide inclusive; a zero or negative side fails.
    return width >= 1 && height >= 1 && width <= kMaxGrainSide && height <= kMaxGrainSide;
}

bool WithinGrainLimits(const CImageBase* image)
{
    return image && image->pixels && GrainSideAcceptable(image->width, image->height);
}

} // namespace

float gClampPaperUnit(float value, float fallback)
{
    // NaN takes the caller's fallback. Other values are clamped into 0..1, so -0.5 becomes 0 and 2
    // becomes 1.
    if (std::isnan(value)) return fallback;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

float gClampGrainStrength(float value, float fallback)
{
    if (std::isnan(value)) return fallback;
    // The range is symmetric, -kMaxGrainStrength to kMaxGrainStrength.
    return value < -kMaxGrainStrength ? -kMaxGrainStrength : (value > kMaxGrainStrength ? kMaxGrainStrength : value);
}

void gSetPaperTextLookup(gPaperTextLookup lookup) { gTextLookup = lookup; }

gCString gPaperText(int64_t textId)
{
    // A null lookup, the state at start or after passing null, uses the built-in texts.
    return gTextLookup ? gTextLookup(textId) : BuiltInText(textId);
}

CCanvasInfo& CCanvasInfo::Assign(const CCanvasInfo& other)
{
    // Self-assignment returns without touching any field.
    if (&other == this) return *this;
    (void)name.Assign(other.name);
    (void)grainName.Assign(other.grainName);
    colour = other.colour;
    opacity = other.opacity;
    grainScale = other.grainScale;
    extraValue = other.extraValue;
    grainAmount = other.grainAmount;
    shine = other.shine;
    secondMaterial = other.secondMaterial;
    grainImage = other.grainImage;
    version = other.version;
    grainShared = other.grainShared;
    grainNameIsUserPath = other.grainNameIsUserPath;
    return *this;
}

int32_t CCanvasInfo::Read(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    // Reading always starts at the stream's beginning, whatever its position was.
    if (int32_t rc = stream->Rewind()) return rc;
    gCString header;
    if (stream->ReadLine(&header) != kResultSuccess) return kResultBadParameter;
    StripLineEnd(&header);
    const gCString expected = gPaperText(kTextPaperFileHeader);
    // The header is rejected only when both it and the expected text are non-empty and they
    // differ. An empty header line is accepted.
    if (!header.IsEmpty() && !expected.IsEmpty() && header.View() != expected.View()) return kResultBadParameter;
    const int64_t total = stream->GetLength();
    while (!stream->IsAtEnd()) {
        const int64_t at = stream->GetPosition();
        uint32_t type = 0;
        int64_t size = 0;
        if (int32_t rc = stream->ReadUInt32(&type)) return rc;
        if (int32_t rc = stream->ReadInt64(&size)) return rc;
        // A chunk never reaches past the end of the file.
        if (size <= 0 || size > total - at - kChunkHeaderSize) return kResultInvalidFile;
        int32_t rc = kResultSuccess;
        // Unknown types and chunks larger than their value are skipped by the seek below. Version
        // is read from the file as stored, while Write always writes 1.
        switch (type) {
        case kPaperChunkVersion: rc = stream->ReadInt32(&version); break;
        case kPaperChunkName: rc = gReadChunkTextLine(stream, uint64_t(size), &name); break;
        case kPaperChunkGrainName: rc = gReadChunkTextLine(stream, uint64_t(size), &grainName); break;
        case kPaperChunkColour: rc = stream->ReadInt32(&colour); break;
        case kPaperChunkOpacity: rc = stream->ReadInt32(&opacity); break;
        case kPaperChunkGrainScale: rc = stream->ReadFloat(&grainScale); break;
        case kPaperChunkExtraValue: rc = stream->ReadFloat(&extraValue); break;
        case kPaperChunkGrainAmount: rc = stream->ReadFloat(&grainAmount); break;
        case kPaperChunkShine: rc = stream->ReadFloat(&shine); break;
        case kPaperChunkSecondMaterial: rc = stream->ReadFloat(&secondMaterial); break;
        default: break;
        }
        ClampValues(); // also when a later chunk fails: what was read stays usable
        if (rc) return rc;
        // The seek is computed from the chunk's start, not from where the read stopped, so short
        // reads cannot misalign the next chunk.
        if (int32_t seek = stream->Seek(at + kChunkHeaderSize + size)) return seek;
    }
    return kResultSuccess;
}

void CCanvasInfo::ClampValues()
{
    // A default-constructed object supplies the fallbacks for NaN values. Colour and extraValue
    // are not clamped.
    const CCanvasInfo defaults;
    // For example, an opacity of 300 becomes 255 and -4 becomes 0.
    opacity = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
    grainScale = gClampPaperUnit(grainScale, defaults.grainScale);
    grainAmount = gClampGrainStrength(grainAmount, defaults.grainAmount);
    shine = gClampPaperUnit(shine, defaults.shine);
    secondMaterial = gClampPaperUnit(secondMaterial, defaults.secondMaterial);
}

int32_t CCanvasInfo::Write(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    if (int32_t rc = stream->Rewind()) return rc;
    const gCString header = gPaperText(kTextPaperFileHeader);
    // An empty header, or one starting with '%' as the built-in error text does, would not be read
    // back as a paper file, so nothing is written.
    if (header.IsEmpty() || header.At(0) == u'%') return kResultCreateFailed;
    if (int32_t rc = stream->WriteString(header, true)) return rc;
    // The chunks come out in a fixed order. Read does not depend on that order, because it
    // dispatches on the type of each chunk.
    if (int32_t rc = gWriteChunkInt(stream, kPaperChunkVersion, 1)) return rc;
    if (int32_t rc = gWriteChunkString(stream, kPaperChunkName, name)) return rc;
    if (int32_t rc = gWriteChunkString(stream, kPaperChunkGrainName, grainName)) return rc;
    if (int32_t rc = gWriteChunkInt(stream, kPaperChunkColour, colour)) return rc;
    if (int32_t rc = gWriteChunkInt(stream, kPaperChunkOpacity, opacity)) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kPaperChunkGrainScale, grainScale)) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kPaperChunkExtraValue, extraValue)) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kPaperChunkGrainAmount, grainAmount)) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kPaperChunkShine, shine)) return rc;
    return gWriteChunkFloat(stream, kPaperChunkSecondMaterial, secondMaterial);
}

int32_t CCanvasInfo::SaveToFile(gCFRef path)
{
    // Asking the user for a path belongs to the file dialogs, which this layer cannot reach: an
    // unset path is refused.
    if (!path.IsSet()) return kResultBadParameter;
    // Written beside the old file and renamed over it, so a failed save keeps the old paper.
    gCSafeSaveFile file;
    if (int32_t rc = file.Open(&path)) return rc;
    if (int32_t rc = Write(&file)) return rc;
    return file.Commit();
}

CImage* CCanvasInfo::CreatePreviewImage() const
{
    if (grainName.IsEmpty()) {
        if (!grainImage || !grainImage->pixels) return nullptr;
        CImage* preview = new CImage(grainImage->width, grainImage->height);
        if (!preview) return nullptr;
        // The embedded grain is one byte per pixel, and each byte is expanded to a full pixel
        // through gGreyToPixel.
        CImNav8 from(grainImage, nullptr);
        CImNav to(preview, nullptr);
        if (!preview->pixels || !from.pixels || !to.pixels) {
            delete preview;
            return nullptr;
        }
        for (int32_t y = 0; y < from.height; ++y) {
            const uint8_t* s = from.Row(y);
            uint32_t* d = to.Row(y);
            for (int32_t x = 0; x < from.width; ++x) d[x] = gGreyToPixel(s[x]);
        }
        return preview;
    }
    // A resource with this name wins over any file of the same name. LoadGrain checks its sharing
    // before deleting it.
    if (CImage* resource = CImage::CreateByName(grainName, nullptr, nullptr)) return resource;
    CImage* image = new CImage();
    if (!image) return nullptr;
    int32_t rc = kResultFileNotFound;
    const gCFRef direct(grainName);
    gCString plain;
    // The header's size is judged before decoding: a small file must not make the decoder allocate
    // an image far beyond what a grain may be.
    int32_t w = 0, h = 0;
    // A user path is used only when flagged as one and present. Otherwise only the plain file name
    // is looked for in the program's paper image folder.
    if (grainNameIsUserPath && direct.Exists()) {
        rc = gReadImageSizeFromFile(direct, &w, &h);
        if (rc == kResultSuccess && !GrainSideAcceptable(w, h)) rc = kResultInvalidFile;
        if (rc == kResultSuccess) rc = gLoadImageFromFile(direct, image, nullptr);
    } else if (gPlainFileName(grainName, &plain) == kResultSuccess) {
        // The folder text from gPaperText is put directly before the plain name and resolved
        // against the program's base.
        const gCFRelative inFolder(gPaperText(kTextPaperImageFolder) + plain, kPathBaseProgram);
        if (inFolder.Exists()) {
            rc = gReadImageSizeFromRelativeFile(inFolder, &w, &h);
            if (rc == kResultSuccess && !GrainSideAcceptable(w, h)) rc = kResultInvalidFile;
            if (rc == kResultSuccess) rc = gLoadImageFromRelativeFile(inFolder, image, nullptr);
        }
    }
    // A missing file, an unreadable or oversized header and a failed decode all end here, where
    // the image is deleted and null returned.
    if (rc != kResultSuccess || !image->pixels) {
        delete image;
        return nullptr;
    }
    return image;
}

CImage8* CCanvasInfo::LoadGrain() const
{
    // Without a grain name the embedded grain is duplicated, so the caller owns a copy independent
    // of grainImage.
    if (grainName.IsEmpty()) {
        if (!grainImage || !grainImage->pixels) return nullptr;
        CImage8* copy = new CImage8(grainImage->width, grainImage->height);
        if (!copy) return nullptr;
        CImNav8 from(grainImage, nullptr);
        CImNav8 to(copy, nullptr);
        if (!copy->pixels || !from.pixels || !to.pixels) {
            delete copy;
            return nullptr;
        }
        // Each row is copied through the navigators at width bytes, so the row layouts of the two
        // images need not match.
        for (int32_t y = 0; y < from.height; ++y) std::memcpy(to.Row(y), from.Row(y), size_t(from.width));
        return copy;
    }
    CImage* preview = CreatePreviewImage();
    if (!preview) return nullptr;
    CImage8* grain = nullptr;
    // A grain image from a file is repeated over every layer: one of absurd size is refused.
    if (WithinGrainLimits(preview)) {
        grain = new CImage8(preview->width, preview->height);
        if (grain) {
            CImNav from(preview, nullptr);
            CImNav8 to(grain, nullptr);
            if (!grain->pixels || !from.pixels || !to.pixels) {
                delete grain;
                grain = nullptr;
            } else {
                for (int32_t y = 0; y < from.height; ++y) {
                    const uint32_t* s = from.Row(y);
                    uint8_t* d = to.Row(y);
                    // Each pixel collapses to one grey byte through gPixelToGrey, the reverse
                    // direction of CreatePreviewImage's expansion.
                    for (int32_t x = 0; x < from.width; ++x) d[x] = gPixelToGrey(s[x]);
                }
            }
        }
    }
    // A resource image from the application's pool is not ours to delete.
    if (preview->GetShared() == kResourceOwned) delete preview;
    return grain;
}
