/*
 * Finds an image resource by id or by name, reads its length-prefixed bytes into memory and
 * decodes them with gLoadImageFromMemBlock. Each failure after the locate step is reported with
 * one of two texts, picked by eightBit, before its code is returned.
 */
#include "framework/imaging/gImageResource.h"

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gReadExact.h"

int32_t gLoadImageResource(CImageBase* image, const int32_t* id, const gCString* name, gCStream* file,
                           gCResIndex* index, bool eightBit)
{
    if (!image || (!id && !name)) return kResultBadParameter;
    if (int32_t rc = id ? image->LocateById(*id, file, index) : image->LocateByName(*name, file, index)) return rc;
    const char* sizeText = eightBit ? "Image8 load size failed." : "Image load size failed.";
    const char* loadText = eightBit ? "Image8 failed to load from resources." : "Image failed to load from resources.";
    int32_t count = 0;
    const int64_t before = file->GetPosition();
    int32_t rc = file->ReadInt32(&count);
    // A read that reports success but moved the position by anything other than four bytes is
    // treated as a failed read.
    if (rc == kResultSuccess && file->GetPosition() - before != 4) rc = kResultReadWriteFailed;
    if (rc != kResultSuccess) {
        gReportError(kResultResourceRead, sizeText);
        return rc;
    }
    // The count comes from the file: it must fit in what is left of it.
    const int64_t at = file->GetPosition();
    // Example: in a 1000-byte file positioned at 100, counts up to 900 are taken and 901 is
    // refused as invalid.
    if (count < 0 || count > file->GetLength() - at) {
        gReportError(kResultResourceRead, loadText);
        return kResultInvalidFile;
    }
    CMemBlock data;
    if (!data.SetSize(count, false)) {
        gReportError(kResultResourceRead, loadText);
        return kResultNoMemory;
    }
    // A zero count skips the read and hands the loader an empty block; its failure is reported
    // like any other.
    if (count > 0) {
        rc = gReadExact(file, data.data, uint32_t(count));
        if (rc != kResultSuccess) {
            gReportError(kResultResourceRead, loadText);
            return rc;
        }
    }
    rc = gLoadImageFromMemBlock(&data, image, nullptr);
    if (rc != kResultSuccess) gReportError(kResultResourceRead, loadText);
    return rc;
}
