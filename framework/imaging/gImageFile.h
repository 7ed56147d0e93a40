#pragma once
// Image files: turns encoded image files into images and images into image files. PSD files go to
// gCPsdIO; every other format to the platform's image codecs, which see the stream through
// CStreamer. Which codec handles which file follows from the file-type records (gFileTypes.h).
#include <cstdint>

class gCStream;
class gCString;
class gCFileType;
class gCFRef;
class gCFRelative;
class CImageBase;
class CMemBlock;

// Save parameters: {quality, horizontal resolution, vertical resolution} (pixels per inch).
extern const int32_t gDefaultImageSaveParams[3];

// The type id of the image at the stream's position: 8 for PSD, a readable codec type's id, or 0.
// The position is the same afterwards.
[[nodiscard]] int32_t gIdentifyImageStream(gCStream* stream);
bool gIsImageStream(gCStream* stream);

// Decodes the image at the stream's position into image, resizing it. resolution (when given)
// receives the horizontal and vertical pixels per inch; a value missing or outside 1..10000 gives 72.
// 6 for a stream that holds no recognised image; otherwise the decoder's reason as it gave it: 17 for
// damaged or unsupported data, 5 for an image that needs more memory than it may take, 7 for a decode
// ended for taking too long, 12 for an image larger than the decoders take, 16 for a failed read.
[[nodiscard]] int32_t gLoadImageFromStream(gCStream* stream, CImageBase* image, int32_t* resolution);
// The same; cutShort (when given) as for gLoadImageFromFile below.
[[nodiscard]] int32_t gLoadImageFromStream(gCStream* stream, CImageBase* image, int32_t* resolution, bool* cutShort);
[[nodiscard]] int32_t gLoadImage(gCStream* stream, CImageBase* image, int32_t* resolution);
[[nodiscard]] int32_t gLoadImageFromMemBlock(CMemBlock* block, CImageBase* image, int32_t* resolution);
[[nodiscard]] int32_t gLoadImageFromFile(const gCFRef& path, CImageBase* image, int32_t* resolution);
// The same; cutShort (when given) tells whether the file ended before the image's data did: the image
// still opens, the part the file did not hold filled in by the decoder, and the caller says so.
[[nodiscard]] int32_t gLoadImageFromFile(const gCFRef& path, CImageBase* image, int32_t* resolution, bool* cutShort);
[[nodiscard]] int32_t gLoadImageFromRelativeFile(const gCFRelative& path, CImageBase* image, int32_t* resolution);

// The width and height the header of the image at the stream's position gives, read without decoding
// or allocating pixels; the position is the same afterwards. 0; 6 for a stream that holds no
// recognised image; 17 for a damaged or cut-short header or a side below 1. Callers check the sides
// before they decode an outside image.
[[nodiscard]] int32_t gReadImageSize(gCStream* stream, int32_t* width, int32_t* height);
// The same for the image file at a path; an open failure gives the opening's code.
[[nodiscard]] int32_t gReadImageSizeFromFile(const gCFRef& path, int32_t* width, int32_t* height);
[[nodiscard]] int32_t gReadImageSizeFromRelativeFile(const gCFRelative& path, int32_t* width, int32_t* height);

// Writes image in the format of type: 0, 5 when the image cannot be locked, 16 when the encoder
// refuses, or the PSD writer's code.
[[nodiscard]] int32_t gEncodeImage(gCStream* stream, CImageBase* image, const gCFileType& type, const int32_t params[3]);
// By type name ("PNG", "JPG", "psd"): 6 for a compressed image or a name that names no type.
[[nodiscard]] int32_t gSaveImageAsType(gCStream* stream, CImageBase* image, const gCString& typeName,
                                       const int32_t params[3]);
[[nodiscard]] int32_t gSaveImage(gCStream* stream, CImageBase* image, const gCString& typeName, const int32_t params[3]);
// By type id: 6 for a compressed image or an id that names no type.
[[nodiscard]] int32_t gSaveImageAsTypeId(gCStream* stream, CImageBase* image, int32_t typeId, const int32_t params[3]);
[[nodiscard]] int32_t gSaveImageById(gCStream* stream, CImageBase* image, int32_t typeId, const int32_t params[3]);

// Whether two 16-byte identifiers are equal.
bool gIsEqualGUID(const void* a, const void* b);
