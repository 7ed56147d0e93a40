#include "app/ui/stencils/gStencilSource.h"

#include "app/ui/stencils/CFrisketWidget.h"

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gImageFile.h"

namespace {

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

// A picture larger than a stencil may be is refused from its header, before its pixels are decoded,
// and so is one whose header cannot be read: nothing is decoded without the size that bounds it.
// Then the picture is decoded and turned into grey rows. readSize(&w, &h) and load(&colour) read one
// source.
template <class ReadSize, class Load>
int32_t LoadChecked(CImage8* out, ReadSize readSize, Load load)
{
    int32_t width = 0;
    int32_t height = 0;
    const int32_t most = CFrisketWidget::kMaxImageSide;
    if (int32_t rc = readSize(&width, &height)) return rc;
    if (width > most || height > most) return kResultBadParameter;
    // A collection's picture may cost what a sound one of its size needs to decode.
    const platform::DefaultDecodeBudget budget(gSoundDecodeWork(width, height));
    CImage colour;
    if (int32_t rc = load(&colour)) return rc;
    // The decoder must keep the header's promise.
    if (colour.width != width || colour.height != height) return kResultInvalidFile;
    return ToGrey(colour, out);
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
    return LoadChecked(
        out, [&](int32_t* w, int32_t* h) { return gReadImageSize(stream, w, h); },
        [&](CImage* colour) { return gLoadImage(stream, colour, nullptr); });
}

int32_t gLoadStencilSourceFile(const gCFRef& path, CImage8* out)
{
    if (!out) return kResultBadParameter;
    return LoadChecked(
        out, [&](int32_t* w, int32_t* h) { return gReadImageSizeFromFile(path, w, h); },
        [&](CImage* colour) { return gLoadImageFromFile(path, colour, nullptr); });
}
