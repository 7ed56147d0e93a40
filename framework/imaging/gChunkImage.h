#pragma once
// The chunk writer of an encoded image: {type, int64 size, an image file in the named format}.
// It lives with the image code because the chunk layer below knows nothing of images.
#include <cstdint>

class gCStream;
class gCString;
class CImageBase;

// Writes the chunk with the image encoded as fileType ("PNG") at quality 85 and 72 x 72 pixels per
// inch; the size field is patched to the encoded length and the stream left after the image. 6 and
// nothing written for a null stream or an image without pixels; on an encoder failure its code, with
// the size field left at 0.
[[nodiscard]] int32_t gWriteChunkImage(gCStream* stream, uint32_t type, CImageBase* image, const gCString& fileType);
