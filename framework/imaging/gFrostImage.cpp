#include "framework/imaging/gFrostImage.h"

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gBlurImage.h"
#include "framework/imaging/gScaleNav.h"

int32_t gFrostImage(const CImage* window, CImage* target, float radius)
{
    if (!window || !target) return kResultBadParameter;
    const int32_t w = target->width / 2, h = target->height / 3;
    if (w < 1 || h < 1) return kResultBadParameter;
    // The shrunk copy lives in a work image: scaling the window into a corner of itself would read
    // pixels it has already written, and the window's picture stays as it was.
    CImage scratch(w, h);
    if (!scratch.allocated) return kResultNoMemory;
    CImNav whole(const_cast<CImage*>(window), nullptr);
    CImNav small(&scratch, nullptr);
    CImNav out(target, nullptr);
    if (!whole.Row(0) || !small.Row(0) || !out.Row(0)) return kResultNoMemory;
    if (int32_t rc = gScaleNav(&small, &whole, true)) return rc;
    if (!gBlurImageSoft(&scratch, radius, nullptr)) return kResultNoMemory;
    return gScaleNav(&out, &small, false);
}
