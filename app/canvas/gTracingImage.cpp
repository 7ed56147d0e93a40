#include "app/canvas/gTracingImage.h"

#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gImageFile.h"

bool gTracingSizeAllowed(int32_t w, int32_t h)
{
    return w >= 1 && h >= 1 && w <= kTracingMaxSide && h <= kTracingMaxSide && int64_t(w) * h <= kTracingMaxPixels;
}

int32_t gLoadTracingImage(gCStream* stream, CImage* image)
{
    if (!stream || !image) return kResultBadParameter;
    int32_t w = 0, h = 0;
    if (int32_t rc = gReadImageSize(stream, &w, &h)) return rc;
    if (!gTracingSizeAllowed(w, h)) return kResultOutOfRange;
    // Loaded alone (the painter's pick), the image may cost what a sound one of its size needs.
    const platform::DefaultDecodeBudget budget(gSoundDecodeWork(w, h));
    if (int32_t rc = gLoadImage(stream, image, nullptr)) return rc;
    // The decoder must keep the header's promise.
    if (image->width != w || image->height != h || !image->pixels) return kResultInvalidFile;
    return kResultSuccess;
}
