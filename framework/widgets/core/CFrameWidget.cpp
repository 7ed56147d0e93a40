/*
 * Paints a widget in two colours: fillRegion in colour and frameRects in frameColour. Prepare
 * rebuilds fillRegion as the whole local area, then either drops the frame rectangles or cuts them
 * out of the fill. AddFrameRect and RemoveFrameRect move a rectangle's area from one region to the
 * other, so each pixel ends up in only one of them. Draw paints the fill first, then the frame,
 * each clipped to the requested rectangle and scaled by the same alpha.
 */
#include "framework/widgets/core/CFrameWidget.h"

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

CFrameWidget::CFrameWidget() { SetTypeCode(kFrameWidgetTypeCode); }
CFrameWidget::~CFrameWidget() = default;

CFrameWidget* CFrameWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CFrameWidget>(name, file, index);
}

int32_t CFrameWidget::FillWholeFrame()
{
    fillRegion.Empty();
    // AddRect ignores empty rectangles, so a widget with zero width or height leaves fillRegion
    // empty.
    return fillRegion.AddRect({0, 0, GetWidth(), GetHeight()});
}

// Paints every rectangle of region that meets area, over their common part.
int32_t CFrameWidget::PaintRegion(const CRegion& region, const gCRect& area, CImageBase* image, uint32_t value)
{
    for (const gCRect& r : region.rects) {
        if (!gRectsMeet(r, area)) continue;
        // Only the part shared with area is painted. The first failing FillRect stops the loop and
        // its code is returned.
        const gCRect common = r & area;
        if (int32_t rc = FillRect(&common, image, value)) return rc;
    }
    return kResultSuccess;
}

int32_t CFrameWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha)
{
    if (alpha == 0) return kResultSuccess;
    // A null rectangle means the whole widget.
    const gCRect area = local ? *local : gCRect{0, 0, GetWidth(), GetHeight()};
    if (int32_t rc = PaintRegion(fillRegion, area, image, ScaledColour(colour, alpha))) return rc;
    return PaintRegion(frameRects, area, image, ScaledColour(frameColour, alpha));
}

int32_t CFrameWidget::Prepare()
{
    if (int32_t rc = FillWholeFrame()) return rc;
    // With resetFrameRects non-zero (the default 1), every Prepare discards the frame rectangles
    // added earlier. With 0 they are kept and cut out of the fill.
    if (resetFrameRects) {
        frameRects.Empty();
        return kResultSuccess;
    }
    return fillRegion.Subtract(frameRects);
}

void CFrameWidget::SetFrameColour(uint32_t value, int32_t flush)
{
    // Unlike SetColour, this redraws even when the value is unchanged.
    frameColour = value;
    Redraw(flush);
}

uint32_t* CFrameWidget::GetFrameColour(uint32_t* out) const
{
    *out = frameColour;
    return out;
}

// The rectangle's area leaves one region and joins the other; then it is painted again.
int32_t CFrameWidget::MoveArea(CRegion& from, CRegion& to, const gCRect* local, int32_t flush)
{
    // A null rectangle changes neither region.
    if (!local) return kResultBadParameter;
    if (int32_t rc = from.SubtractRect(*local)) return rc;
    if (int32_t rc = to.AddRect(*local)) return rc;
    // Only the moved rectangle is invalidated, not the whole widget.
    InvalidateChildRect(local, flush);
    return kResultSuccess;
}

int32_t CFrameWidget::AddFrameRect(const gCRect* local, int32_t flush)
{
    return MoveArea(fillRegion, frameRects, local, flush);
}

int32_t CFrameWidget::RemoveFrameRect(const gCRect* local, int32_t flush)
{
    return MoveArea(frameRects, fillRegion, local, flush);
}

int32_t CFrameWidget::ClearFrameRects(int32_t flush)
{
    // The whole area goes back to the fill colour before the frame list is emptied.
    if (int32_t rc = FillWholeFrame()) return rc;
    frameRects.Empty();
    Redraw(flush);
    return kResultSuccess;
}

int32_t CFrameWidget::ReadFromStream(gCStream* file) { return ReadBlockAs<CFrameWidget>(file); }

int32_t CFrameWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder)
{
    // frcl is read straight into frameColour without a redraw. Every other code goes on to
    // CCoWidget.
    if (code == gFourCC("frcl")) return ReadChunkValue(block, &frameColour, "FrameWidget frcl.");
    return CCoWidget::ReadChunk(code, block, holder);
}
