/*
 * Writes one chunk holding an encoded image: the type word, an int64 size first written as 0, then
 * the image file. The size is patched afterwards by seeking back, so the stream must report
 * positions and seek.
 */
#include "framework/imaging/gChunkImage.h"

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/gImageFile.h"

int32_t gWriteChunkImage(gCStream* stream, uint32_t type, CImageBase* image, const gCString& fileType)
{
    if (!stream) return kResultBadParameter;
    // Nothing to encode would leave a chunk of size 0, which stops every reader of the file.
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return kResultBadParameter;
    static const int32_t params[3] = {85, 72, 72};
    if (int32_t rc = stream->WriteUInt32(type)) return rc;
    const int64_t p0 = stream->GetPosition();
    if (int32_t rc = stream->WriteInt64(0)) return rc;
    const int64_t p1 = stream->GetPosition();
    if (int32_t rc = gSaveImageAsType(stream, image, fileType, params)) return rc;
    const int64_t p2 = stream->GetPosition();
    if (int32_t rc = stream->Seek(p0)) return rc;
    // p2 - p1 counts only the encoded image, not the type word or the size field itself.
    if (int32_t rc = stream->WriteInt64(p2 - p1)) return rc;
    return stream->Seek(p2);
}
