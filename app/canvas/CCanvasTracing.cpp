// The tracing image: loading, setting, the layout on the canvas and the colour pick. (MESSAGES owns
// this file.)
#include <algorithm>
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/canvas/gTracingImage.h"
#include "app/paint/gCornerColours.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// Layouts of the tracing image on the canvas.
enum eTracingFit : int32_t {
    kTracingStretch = 0,
    kTracingFitInside = 1,
    kTracingFill = 2,
    kTracingFixed = 3,
    kTracingTiled = 4,
};

// Deletes the tracing image the canvas owns (a pooled one belongs to its pool).
void DropTracingImage(CCanvas& canvas, CImage* replacement)
{
    if (canvas.tracingImage && canvas.tracingImage != replacement && !canvas.tracingImage->GetShared())
        delete canvas.tracingImage;
    canvas.tracingImage = replacement;
}

int32_t Wrap(int32_t i, int32_t n)
{
    const int32_t m = i % n;
    return m < 0 ? m + n : m;
}

} // namespace

int32_t CCanvas::LoadTracingImage(gCFPath* path)
{
    gCFile file;
    if (gOpenFileAskOpen(&file, path, nullptr, gCFile::kAccessRead) != kResultSuccess || !file.IsOpen())
        return kResultReadWriteFailed;
    gCProgress progress(100, gCString(), 1);
    auto* loaded = new CImage();
    if (!loaded) return kResultNoMemory;
    (void)progress.SetFraction(0.3f);
    // Any file the user picks: its header must promise a size within the limit before anything is
    // decoded. The read's own code goes back, so that the painter is told why: too large (12),
    // damaged or of a kind not read, too slow, too demanding.
    int32_t rc = gLoadTracingImage(&file, loaded);
    if (rc != kResultSuccess) {
        delete loaded;
        return rc;
    }
    (void)progress.SetFraction(0.9f);
    // The document target marks the painting modified and hands the image back to SetTracingImage.
    rc = SendToBackbone(kMsgSetTracingImage, this, gMessageValue(loaded));
    if (rc != kResultSuccess) {
        if (tracingImage == loaded) tracingImage = nullptr;
        delete loaded;
        return rc;
    }
    return kResultSuccess;
}

int32_t CCanvas::SetTracingImage(CImage* newImage)
{
    // Clearing a tracing image that is not there changes nothing on screen.
    const bool unchanged = !tracingImage && !newImage;
    DropTracingImage(*this, newImage);
    if (!unchanged) Refresh(1);
    return kResultSuccess;
}

void CCanvas::ClearTracingImage(int32_t flush)
{
    DropTracingImage(*this, nullptr);
    Refresh(flush);
}

void CCanvas::TracingMap(float x, float y, int32_t* u, int32_t* v) const
{
    *u = 0;
    *v = 0;
    if (!tracingImage || width < 1 || height < 1) return;
    const int64_t iw = int64_t(tracingImage->width) * 65536;
    const int64_t ih = int64_t(tracingImage->height) * 65536;
    int64_t sx = iw / width;
    int64_t sy = ih / height;
    int64_t ox = 0;
    int64_t oy = 0;
    switch (tracingFit) {
    case kTracingStretch:
        break;
    case kTracingFixed:
    case kTracingTiled: {
        const int64_t k = std::lrintf(65536.0f / PaperStrengthCurve(tracingScale * tracingScale));
        sx = sy = k;
        ox = (iw - width * k) / 2 - tracingOffset[0] * k;
        oy = (ih - height * k) / 2 - tracingOffset[1] * k;
        break;
    }
    default: {
        sx = sy = tracingFit == kTracingFill ? std::min(sx, sy) : std::max(sx, sy);
        ox = (iw - width * sx) / 2;
        oy = (ih - height * sy) / 2;
        break;
    }
    }
    *u = int32_t(std::lrintf(x * float(sx)) + ox);
    *v = int32_t(std::lrintf(y * float(sy)) + oy);
}

uint32_t CCanvas::TracingColourAt(float x, float y) const
{
    if (!tracingImage || tracingImage->bitsPerPixel != 32) return 0;
    void* base = nullptr;
    if (tracingImage->LockAll(&base) != kResultSuccess || !base) return 0;
    const int32_t iw = tracingImage->width;
    const int32_t ih = tracingImage->height;
    int32_t u = 0, v = 0;
    TracingMap(x, y, &u, &v);
    int32_t column = u >> 16;
    int32_t row = v >> 16;
    const uint32_t xf = uint32_t(u >> 8) & 0xFF;
    const uint32_t yf = uint32_t(v >> 8) & 0xFF;
    int32_t column1 = column + 1;
    int32_t row1 = row + 1;
    if (tracingFit == kTracingTiled) {
        // Tiles repeat without a seam: the neighbours wrap as well.
        column = Wrap(column, iw);
        row = Wrap(row, ih);
        column1 = Wrap(column + 1, iw);
        row1 = Wrap(row + 1, ih);
    } else if (column < 0 || column >= iw - 1 || row < 0 || row >= ih - 1) {
        return 0;
    }
    const auto* pixels = static_cast<const uint8_t*>(base);
    const int32_t stride = tracingImage->strideBytes;
    auto at = [&](int32_t c, int32_t r) {
        return reinterpret_cast<const uint32_t*>(pixels + int64_t(r) * stride)[c];
    };
    // Transparent pixels borrow a neighbour's colour, so that mixing towards them fades the alpha
    // without darkening.
    return gInterpolateCorners(at(column, row), at(column1, row), at(column, row1), at(column1, row1), int32_t(xf),
                               int32_t(yf));
}

void CCanvas::SampleTracingColour(uint32_t* out, const gCPoint& point) const
{
    *out = 0;
    if (!tracingImage || !tracingPickColour) return;
    gCFPoint p{float(point.x), float(point.y)};
    ViewToCanvas(p);
    *out = TracingColourAt(p.x, p.y);
}

int32_t CCanvas::PickTracingColour(const gCPoint& point)
{
    uint32_t colour = 0;
    SampleTracingColour(&colour, point);
    if (colour > 0x00FFFFFFu) (void)SendToBackbone(kMsgColourChanged, this, int64_t(colour));
    return kResultSuccess;
}
