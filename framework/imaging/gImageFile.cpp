/*
 * Reads and writes encoded image files. gIdentifyImageStream names the format of the image at a
 * stream's position: a PSD signature first, then the codecs' Identify, then the file type of the
 * matching bitmap decoder. Loads go through LoadFromStream. PSD goes to gCPsdIO; any other format
 * is decoded by the codecs, either straight into the image's rows or into a buffer that CopyRows
 * converts. The path and memory-block loaders only open a stream and call it. Saves look up a file
 * type by name or id, and gEncodeImage hands the locked rows to the PSD writer or to the codec of
 * that type.
 */
#include "framework/imaging/gImageFile.h"

#include <cstring>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/CStreamer.h"
#include "framework/imaging/gCPsdIO.h"

// Quality 85 and 72 pixels per inch both ways; gEncodeImage passes the quality only to JPEG and
// JPEG 2000 encoders.
const int32_t gDefaultImageSaveParams[3] = {85, 72, 72};

namespace {

// The codec layer's id takes the same 16 bytes as gCClassId, copied byte for byte, so the two
// types share nothing but those bytes.
platform::CodecId ToCodecId(const gCClassId& id)
{
    platform::CodecId out;
    std::memcpy(out.bytes, id.bytes, 16);
    return out;
}

// Example: 0 or 20000 give 72; 300 stays 300.
int32_t Resolution(int32_t dpi) { return dpi < 1 || dpi > 10000 ? 72 : dpi; }

// Copies a decoded image into the image's rows in the image's depth.
void CopyRows(const platform::CodecImage& from, CImNavBase& nav)
{
    // Source rows are packed at width times the format's bytes per pixel. The target's rows come
    // from nav, whose stride may differ, so each row is found on its own.
    const int32_t w = from.width;
    const size_t sourceStride = size_t(w) * platform::BytesPerPixel(from.format);
    for (int32_t y = 0; y < from.height; ++y) {
        const uint8_t* s = from.Rows() + size_t(y) * sourceStride;
        uint8_t* d = nav.RowBytes(y);
        // Cases follow the target's depth: 4 copies ARGB32 rows as they are, 2 takes grey16 rows
        // or averages ARGB, and any other depth writes one averaged byte per pixel.
        switch (nav.bytesPerPixel) {
        case 4:
            std::memcpy(d, s, size_t(w) * 4);
            break;
        case 2:
            if (from.format == platform::PixelFormat::kGrey16) {
                std::memcpy(d, s, size_t(w) * 2);
            } else {
                for (int32_t x = 0; x < w; ++x) {
                    // Times 257 stretches 0..255 onto 0..65535: 255 * 257 = 65535 and 128 * 257 =
                    // 32896.
                    const uint16_t v = uint16_t(((s[4 * x] + s[4 * x + 1] + s[4 * x + 2]) / 3) * 257);
                    std::memcpy(d + 2 * x, &v, 2);
                }
            }
            break;
        default:
            // Alpha is ignored: grey = (R + G + B) / 3.
            for (int32_t x = 0; x < w; ++x) d[x] = uint8_t((s[4 * x] + s[4 * x + 1] + s[4 * x + 2]) / 3);
            break;
        }
    }
}

} // namespace

bool gIsEqualGUID(const void* a, const void* b)
{
    // Copying into words lets a and b be unaligned; four 32-bit compares cover all 16 bytes.
    uint32_t x[4], y[4];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    return x[0] == y[0] && x[1] == y[1] && x[2] == y[2] && x[3] == y[3];
}

int32_t gIdentifyImageStream(gCStream* stream)
{
    if (!stream) return 0;
    // A PSD signature decides before the codecs are asked, so PSD files never reach Identify.
    if (gPsdIsSignature(stream)) return kFileTypePsd;
    // Identify reads from the stream; the position saved here is restored afterwards so that a
    // later read starts at the image's first byte.
    const int64_t at = stream->GetPosition();
    platform::CodecId format;
    bool found;
    {
        // The streamer lives only inside this block, so it is gone before the Seek below.
        CStreamer streamer(stream);
        streamer.reading = true;
        found = platform::ImageCodecs::Get().Identify(streamer, &format);
    }
    (void)stream->Seek(at);
    if (!found) return 0;
    // The codec gives only a format id. The type is found as the description of the matching
    // bitmap decoder plus " Image", looked up among the file types. The first decoder whose type
    // is found wins, and a failed listing or no match gives 0.
    std::vector<platform::ImageCodecInfo> decoders;
    if (!platform::ImageCodecs::Get().ListDecoders(decoders)) return 0;
    for (const platform::ImageCodecInfo& decoder : decoders) {
        if (!(decoder.flags & platform::ImageCodecInfo::kSupportBitmap)) continue;
        if (!gIsEqualGUID(decoder.formatId.bytes, format.bytes)) continue;
        gCFileType type;
        if (gFindImageFileType(gCString::FromUtf8(decoder.formatDescription) + gCString(u" Image"), &type) == 0)
            return type.id;
    }
    return 0;
}

bool gIsImageStream(gCStream* stream) { return gIdentifyImageStream(stream) != 0; }

namespace {

int32_t LoadFromStream(gCStream* stream, CImageBase* image, int32_t* resolution, bool* cutShort)
{
    // Cleared first, so it reads false after every early return.
    if (cutShort) *cutShort = false;
    if (!stream || !image) return kResultBadParameter;
    const int32_t type = gIdentifyImageStream(stream);
    if (type == 0) return kResultBadParameter;
    // For PSD, resolution is never written and cutShort keeps the false set above.
    if (type == kFileTypePsd) {
        gCPsdIO psd;
        return psd.Read(stream, image);
    }
    platform::CodecImage decoded;
    // 16-bit images ask the codecs for grey16 and every other depth for ARGB32; 8-bit images get
    // their bytes from ARGB32 in CopyRows.
    const platform::PixelFormat want =
        image->bitsPerPixel == 16 ? platform::PixelFormat::kGrey16 : platform::PixelFormat::kArgb32;
    // An empty 32-bit image with packed rows takes the decoded rows as they come: no second copy of
    // the whole image is held while it loads. (One that holds pixels keeps them should the decode
    // fail.)
    if (image->bitsPerPixel == 32 && !image->dib && !image->pixels)
        decoded.destination = [image](int32_t w, int32_t h, platform::PixelFormat format) -> uint8_t* {
            // When the decoder asks for rows, the hook sizes the image and hands back its rows
            // only for ARGB32 rows packed at exactly w * 4 bytes; any other case gives null.
            void* rows = nullptr;
            if (format != platform::PixelFormat::kArgb32 || image->SetSize(w, h) != kResultSuccess ||
                image->LockAll(&rows) != kResultSuccess || !rows || image->strideBytes != w * 4)
                return nullptr;
            (void)image->UnlockAll();
            return static_cast<uint8_t*>(rows);
        };
    {
        CStreamer streamer(stream);
        streamer.reading = true;
        // A decoder failure is returned with the decoder's own code.
        if (int32_t rc = platform::ImageCodecs::Get().Decode(streamer, want, decoded)) return rc;
    }
    if (decoded.format == platform::PixelFormat::kGrey8) return kResultInvalidFile; // not produced by decoders
    if (cutShort) *cutShort = decoded.cutShort;
    if (resolution) {
        resolution[0] = Resolution(decoded.dpiX);
        resolution[1] = Resolution(decoded.dpiY);
    }
    // An external decode has already put its pixels into the image through destination, so no
    // resize or copy follows.
    if (decoded.external) return kResultSuccess;
    // Otherwise the image is resized to the decoded size and locked through nav. A failed SetSize
    // returns its code, and a lock that fails or comes out smaller than the decode counts as out
    // of memory.
    if (int32_t rc = image->SetSize(decoded.width, decoded.height)) return rc;
    CImNavBase nav(image, nullptr);
    if (!nav.locked || nav.width < decoded.width || nav.height < decoded.height) return kResultNoMemory;
    CopyRows(decoded, nav);
    return kResultSuccess;
}

} // namespace

int32_t gLoadImageFromStream(gCStream* stream, CImageBase* image, int32_t* resolution)
{
    return LoadFromStream(stream, image, resolution, nullptr);
}

int32_t gLoadImageFromStream(gCStream* stream, CImageBase* image, int32_t* resolution, bool* cutShort)
{
    return LoadFromStream(stream, image, resolution, cutShort);
}

int32_t gLoadImage(gCStream* stream, CImageBase* image, int32_t* resolution)
{
    return gLoadImageFromStream(stream, image, resolution);
}

int32_t gLoadImageFromMemBlock(CMemBlock* block, CImageBase* image, int32_t* resolution)
{
    // The memory file presents the block as a stream for the loader.
    gCMemFile file(block);
    return gLoadImageFromStream(&file, image, resolution);
}

namespace {

// Opens the file at path for reading and runs work on it.
template <class Work>
int32_t WithFile(const gCFPath& path, bool absolute, Work&& work)
{
    // An unset path fails before any open is tried.
    if (!path.IsSet()) return kResultBadParameter;
    gCFile file;
    // Absolute references open through OpenOrCreate with read access, relative ones through Open;
    // a nonzero open result is returned as it is.
    const int32_t opened = absolute ? file.OpenOrCreate(&path, gCFile::kAccessRead) : file.Open(&path, gCFile::kAccessRead);
    if (opened) return opened;
    // The file is closed whatever work returns, and the caller sees work's result, not the
    // close's.
    const int32_t result = work(&file);
    (void)file.Close();
    return result;
}

int32_t LoadFromPath(const gCFPath& path, bool absolute, CImageBase* image, int32_t* resolution, bool* cutShort = nullptr)
{
    // Cleared here as well, so an open failure inside WithFile still leaves it false.
    if (cutShort) *cutShort = false;
    return WithFile(path, absolute, [&](gCStream* file) { return LoadFromStream(file, image, resolution, cutShort); });
}

int32_t ReadSizeFromPath(const gCFPath& path, bool absolute, int32_t* width, int32_t* height)
{
    return WithFile(path, absolute, [&](gCStream* file) { return gReadImageSize(file, width, height); });
}

} // namespace

int32_t gLoadImageFromFile(const gCFRef& path, CImageBase* image, int32_t* resolution)
{
    return LoadFromPath(path, true, image, resolution);
}

int32_t gLoadImageFromFile(const gCFRef& path, CImageBase* image, int32_t* resolution, bool* cutShort)
{
    return LoadFromPath(path, true, image, resolution, cutShort);
}

int32_t gLoadImageFromRelativeFile(const gCFRelative& path, CImageBase* image, int32_t* resolution)
{
    return LoadFromPath(path, false, image, resolution);
}

int32_t gReadImageSize(gCStream* stream, int32_t* width, int32_t* height)
{
    if (!stream || !width || !height) return kResultBadParameter;
    *width = 0;
    *height = 0;
    const int32_t type = gIdentifyImageStream(stream);
    if (type == 0) return kResultBadParameter;
    // gIdentifyImageStream has restored the position; it is kept again here, so the caller's
    // stream ends where it started.
    const int64_t at = stream->GetPosition();
    int32_t w = 0, h = 0;
    int32_t rc;
    // PSD sizes come from its header; other formats come from the codec's ReadSize, which reads no
    // pixels.
    if (type == kFileTypePsd) {
        gPsdHeader header;
        rc = gPsdReadHeader(stream, &header);
        w = header.width;
        h = header.height;
    } else {
        CStreamer streamer(stream);
        streamer.reading = true;
        rc = platform::ImageCodecs::Get().ReadSize(streamer, &w, &h);
    }
    (void)stream->Seek(at);
    // A header cut short or failing to read is as damaged as one that holds nonsense.
    if (rc != kResultSuccess || w < 1 || h < 1) return kResultInvalidFile;
    *width = w;
    *height = h;
    return kResultSuccess;
}

int32_t gReadImageSizeFromFile(const gCFRef& path, int32_t* width, int32_t* height)
{
    return ReadSizeFromPath(path, true, width, height);
}

int32_t gReadImageSizeFromRelativeFile(const gCFRelative& path, int32_t* width, int32_t* height)
{
    return ReadSizeFromPath(path, false, width, height);
}

int32_t gEncodeImage(gCStream* stream, CImageBase* image, const gCFileType& type, const int32_t params[3])
{
    if (!stream || !image || !params) return kResultBadParameter;
    if (type.id == kFileTypePsd) {
        // 16.16 fixed point; wrap-around rather than overflow for resolutions beyond 32767.
        const gPsdResolutionInfo info{int32_t(uint32_t(params[1]) << 16), 1, 5, int32_t(uint32_t(params[2]) << 16), 1, 5};
        gCPsdIO psd;
        return psd.Write(stream, image, &info);
    }
    CStreamer streamer(stream);
    // nav locks the image for the encode; its width, height, stride and pixels describe the rows
    // the codec reads.
    CImNavBase nav(image, nullptr);
    if (!nav.locked) return kResultNoMemory;

    platform::EncodeOptions options;
    // Only JPEG and JPEG 2000 take the quality parameter; other formats keep the options' default.
    if (type.mimeType.View() == u"image/jpeg" || type.mimeType.View() == u"image/jp2") options.quality = params[0];
    platform::PixelView view;
    view.width = nav.width;
    view.height = nav.height;
    view.strideBytes = nav.strideBytes;
    view.pixels = nav.pixels;
    switch (image->bitsPerPixel) {
    case 32: view.format = platform::PixelFormat::kArgb32; break;
    case 16:
        view.format = platform::PixelFormat::kGrey16;
        // The colour-depth request replaces any quality request.
        options.quality = -1;
        options.colourDepth = 16;
        break;
    case 8: view.format = platform::PixelFormat::kGrey8; break;
    // Depths other than 32, 16 and 8 have no pixel format for the codecs and give 16.
    default: return kResultReadWriteFailed;
    }
    options.dpiX = float(params[1]);
    options.dpiY = float(params[2]);
    const int32_t rc = platform::ImageCodecs::Get().Encode(streamer, ToCodecId(type.encoderClsid), view, options);
    if (rc == platform::kCodecOk) return kResultSuccess;
    // Only the codec's no-memory answer maps to 5; every other failure becomes 16.
    return rc == platform::kCodecNoMemory ? kResultNoMemory : kResultReadWriteFailed;
}

int32_t gSaveImageAsType(gCStream* stream, CImageBase* image, const gCString& typeName, const int32_t params[3])
{
    if (!image) return kResultBadParameter;
    // A compressed image is refused before the type is looked up.
    if (image->IsCompressed()) return kResultBadParameter;
    gCFileType type;
    // A failed name lookup returns the lookup's own code.
    if (int32_t rc = gFindFileTypeByName(typeName, &type)) return rc;
    return gEncodeImage(stream, image, type, params);
}

int32_t gSaveImage(gCStream* stream, CImageBase* image, const gCString& typeName, const int32_t params[3])
{
    return gSaveImageAsType(stream, image, typeName, params);
}

int32_t gSaveImageAsTypeId(gCStream* stream, CImageBase* image, int32_t typeId, const int32_t params[3])
{
    if (!image) return kResultBadParameter;
    if (image->IsCompressed()) return kResultBadParameter;
    gCFileType type;
    // Any nonzero result from the id lookup is turned into 6.
    if (gGetFileTypeInfo(typeId, &type) != 0) return kResultBadParameter;
    return gEncodeImage(stream, image, type, params);
}

int32_t gSaveImageById(gCStream* stream, CImageBase* image, int32_t typeId, const int32_t params[3])
{
    return gSaveImageAsTypeId(stream, image, typeId, params);
}
