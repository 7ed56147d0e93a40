// CTZ3FrisketPicker: the two scroll lists (folder rows and item cells), their thumbs and keeping the
// strips inside their viewports.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/widgets/core/gWhileButtonHeld.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The height of the viewport a strip scrolls in (the strip's own when it has no parent).
int32_t ViewportHeight(const CWidget* strip) { return strip->parent ? strip->parent->GetHeight() : strip->GetHeight(); }

// Keeps a strip's bottom from rising above the viewport's bottom and its top from sinking below the
// viewport's top: a strip shorter than its viewport ends at y 0.
void ClampStrip(CWidget* strip)
{
    if (!strip) return;
    const int32_t viewH = ViewportHeight(strip);
    if (strip->frameRect.bottom < viewH) (void)strip->SetY(viewH - strip->GetHeight(), 0);
    if (strip->frameRect.top > 0) (void)strip->SetY(0, 0);
}

} // namespace

bool CTZ3FrisketPicker::ListParts(int32_t list, CWidget** strip, CImWidget** thumb, int32_t* trackLength) const
{
    switch (list) {
    case kFolderTrackId:
        *strip = folderStrip;
        *thumb = folderThumb;
        *trackLength = folderTrackLength;
        return true;
    case kItemTrackId:
        *strip = itemStrip;
        *thumb = itemThumb;
        *trackLength = itemTrackLength;
        return true;
    default: return false;
    }
}

int32_t CTZ3FrisketPicker::ThumbLength(int32_t S, int32_t V, int32_t T)
{
    if (V >= S || S <= 0) return 0;
    return std::max(kMinThumbLength, int32_t(int64_t(V) * T / S));
}

int32_t CTZ3FrisketPicker::ThumbTop(int32_t S, int32_t V, int32_t T, int32_t H, int32_t Y)
{
    if (V >= S) return kTrackMargin;
    const int64_t top = int64_t(T - H) * std::abs(int64_t(Y)) / (S - V) + kTrackMargin;
    return int32_t(std::min<int64_t>(top, T - H + kTrackMargin));
}

int32_t CTZ3FrisketPicker::StripYForThumb(int32_t top, int32_t R, int32_t S, int32_t V, int32_t currentY)
{
    // A thumb that fills its whole range has no travel to measure against: the strip stays.
    if (R <= kTrackMargin) return currentY;
    const float fraction = float(top - kTrackMargin) / float(R - kTrackMargin);
    return int32_t(std::lrintf(fraction * float(V - S)));
}

int32_t CTZ3FrisketPicker::UpdateScrollThumbSize(int32_t list, int32_t redraw)
{
    CWidget* strip = nullptr;
    CImWidget* thumb = nullptr;
    int32_t trackLength = 0;
    if (!ListParts(list, &strip, &thumb, &trackLength) || !strip || !thumb || !thumbImage) return kResultSuccess;
    const int32_t length = ThumbLength(strip->GetHeight(), ViewportHeight(strip), trackLength);
    if (length == 0) {
        thumb->SetShown(0, redraw);
        return kResultSuccess;
    }
    thumb->SetShown(1, 0);
    if (length == thumb->GetHeight()) return kResultSuccess;
    (void)thumb->SetHeight(length, 0);
    if (thumb->GetImage()) {
        (void)thumb->DecompressImage();
        (void)gDrawThreeSlice(thumb->GetImage(), thumbImage, false, true);
    }
    (void)thumb->RefreshEffects(redraw);
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::UpdateScrollThumbPosition(int32_t list, int32_t redraw)
{
    CWidget* strip = nullptr;
    CImWidget* thumb = nullptr;
    int32_t trackLength = 0;
    if (!ListParts(list, &strip, &thumb, &trackLength) || !strip || !thumb) return kResultSuccess;
    const int32_t S = strip->GetHeight();
    const int32_t V = ViewportHeight(strip);
    if (V >= S) return kResultSuccess;
    (void)thumb->SetY(ThumbTop(S, V, trackLength, thumb->GetHeight(), strip->frameRect.top), redraw);
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::OnThumbDrag(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local)
{
    CTZ3FrisketPicker* picker = gMessagePointer<CTZ3FrisketPicker>(user);
    CWidget* track = thumb->parent;
    if (!track) return kResultSuccess;
    CWidget* strip = track->GetID() == kFolderTrackId ? picker->folderStrip
                     : track->GetID() == kItemTrackId ? picker->itemStrip
                                                      : nullptr;
    if (handledBy) *handledBy = thumb;
    if (!strip) return kResultSuccess;
    const int32_t R = track->GetHeight() - kTrackMargin - thumb->GetHeight();
    const int32_t S = strip->GetHeight();
    const int32_t V = ViewportHeight(strip);
    const int32_t pressY = local ? local->y : 0;
    // The thumb follows the pointer from where the button went down to where it came up.
    const gCPoint start = gPressOnScreen(thumb, local);
    (void)gFollowHeldPointer({.backdrop = picker->GetBackdrop(), .capture = thumb}, start, [&](gCPoint p, gCPoint last) {
        track->ScreenToLocalPoint(p);
        track->ScreenToLocalPoint(last);
        if (p.y == last.y) return true;
        // Raised to the top stop first, then lowered to the bottom one.
        int32_t top = std::max(p.y - pressY, kTrackMargin);
        top = std::min(top, R);
        if (top == thumb->frameRect.top) return true;
        (void)thumb->SetY(top, 0);
        (void)strip->SetY(StripYForThumb(top, R, S, V, strip->frameRect.top), 1);
        return true;
    });
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::ClampScrollStrips(int32_t redraw)
{
    ClampStrip(folderStrip);
    ClampStrip(itemStrip);
    if (int32_t rc = LayoutPane(0)) return rc;
    if (redraw && root) root->Flush();
    return kResultSuccess;
}
