#include "framework/imaging/CImage16.h"

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"

CImage16::CImage16(eImageBuffer buffer) : CImageBase(buffer) { bitsPerPixel = 16; }

CImage16::CImage16(int32_t w, int32_t h, eImageBuffer buffer) : CImageBase(buffer)
{
    bitsPerPixel = 16;
    (void)Allocate(w, h);
}

// 16-bit images are never loaded from resources: the attempt is reported and the image left alone.
int32_t CImage16::LoadByName(const gCString&, gCStream*, gCResIndex*)
{
    gReportError(kResultNotWritten, "CImage16::GetFromRes");
    return kResultSuccess;
}

int32_t CImage16::LoadById(int32_t, gCStream*, gCResIndex*)
{
    gReportError(kResultNotWritten, "CImage16::GetFromRes");
    return kResultSuccess;
}
