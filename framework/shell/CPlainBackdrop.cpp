/*
 * Serves as a window's fallback root. SetSize allocates the off-screen image at the new size and
 * paints every row with the one colour. Flush presents the whole image through the owning window,
 * but only once flushing is enabled, an owner and an image exist and painting is not suspended.
 * EnableFlush presents at once, so a size set earlier still appears.
 */
#include "framework/shell/CPlainBackdrop.h"

#include <algorithm>

#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CWindowBase.h"

// Answers the origin (0,0) when the root has no owner window; otherwise the window writes it.
void CRootWidget::LocalToScreenPoint(gCPoint* out) const
{
    *out = {};
    if (owner) owner->GetScreenOrigin(out);
}

CPlainBackdrop::CPlainBackdrop(uint32_t colour) : colour_(colour) {}

CPlainBackdrop::~CPlainBackdrop() { delete offscreen; }

int32_t CPlainBackdrop::SetSize(int32_t w, int32_t h, int32_t flush)
{
    if (w < 1 || h < 1) return kResultBadParameter;
    if (!offscreen) {
        offscreen = new CImage(kImageDIB);
        if (!offscreen) return kResultNoMemory;
    }
    if (int32_t rc = offscreen->AllocateDIB(w, h)) return rc;
    width_ = w;
    height_ = h;
    void* data = nullptr;
    if (offscreen->LockAll(&data) == 0) {
        for (int32_t y = 0; y < h; ++y) {
            // Rows are stepped by the image's stride, not by w, so any bytes past a row's pixels
            // are left alone.
            auto* row = reinterpret_cast<uint32_t*>(offscreen->pixels + size_t(y) * size_t(offscreen->strideBytes));
            std::fill_n(row, w, colour_);
        }
        (void)offscreen->UnlockAll();
    }
    if (flush) Flush();
    return kResultSuccess;
}

void CPlainBackdrop::Flush()
{
    if (flushEnabled && owner && offscreen && !suspended) owner->PresentRect(gCRect{0, 0, width_, height_});
}

void CPlainBackdrop::EnableFlush()
{
    CRootWidget::EnableFlush();
    Flush();
}
