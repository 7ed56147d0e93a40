#include "app/ui/stencils/gStencilSource.h"

#include "app/ui/stencils/CFrisketWidget.h"

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"

namespace {

// A picture larger than a stencil may be is refused from its header, before its pixels are decoded.
// A header that cannot be read is left to the decoder, which reports it in its own words.
int32_t CheckSides(int32_t headerRead, int32_t width, int32_t height)
{
    if (headerRead != kResultSuccess) return kResultSuccess;
    const int32_t most = CFrisketWidget::kMaxImageSide;
    return width > most || height > most ? kResultBadParameter : kResultSuccess;
}

// The colour picture, alpha kept, turned into out's grey rows.
int32_t ToGrey(CImage& colour, CImage8* out)
{
    if (int32_t rc = out->SetSize(colour.width, colour.height)) return rc;
    CImNav from(&colour, nullptr);
    CImNav8 to(out, nullptr);
    if (!from.Row(0) || !to.pixels || to.width < colour.width || to.height < colour.height) return kResultNoMemory;
    for (int32_t y = 0; y < colour.height; ++y) gStencilGreyFromArgb(from.Row(y), to.Row(y), colour.width);
    return kResultSuccess;
}

} // namespace

void gStencilGreyFromArgb(const uint32_t* argb, uint8_t* grey, int32_t count)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t p = argb[x];
        const uint32_t level = (((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu)) / 3u;
        const uint32_t alpha = p >> 24;
        // Alpha 255 keeps the coverage exactly: (c * 255 + 127) / 255 == c.
        const uint32_t cover = ((255u - level) * alpha + 127u) / 255u;
        grey[x] = uint8_t(255u - cover);
    }
}

int32_t gLoadStencilSource(gCStream* stream, CImage8* out)
{
    if (!stream || !out) return kResultBadParameter;
    int32_t width = 0;
    int32_t height = 0;
    const int32_t headerRead = gReadImageSize(stream, &width, &height);
    if (int32_t rc = CheckSides(headerRead, width, height)) return rc;
    CImage colour;
    if (int32_t rc = gLoadImage(stream, &colour, nullptr)) return rc;
    return ToGrey(colour, out);
}

int32_t gLoadStencilSourceFile(const gCFRef& path, CImage8* out)
{
    if (!out) return kResultBadParameter;
    int32_t width = 0;
    int32_t height = 0;
    const int32_t headerRead = gReadImageSizeFromFile(path, &width, &height);
    if (int32_t rc = CheckSides(headerRead, width, height)) return rc;
    CImage colour;
    if (int32_t rc = gLoadImageFromFile(path, &colour, nullptr)) return rc;
    return ToGrey(colour, out);
}
