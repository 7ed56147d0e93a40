/*
 * Helpers the update and download panes share: text lookup, framing an image widget with a sliced
 * picture, limiting an effect to one area, and tracking a press. They keep no state between calls,
 * and TrackPress blocks in heartbeat ticks until the button comes up or abandon answers true.
 */
#include "app/ui/update/gUpdatePaneKit.h"

#include <algorithm>

#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace updatepane {

gCString Text(int64_t id, int32_t part)
{
    CAppBase* app = CAppBase::Get();
    // Only the id's low 32 bits pass, read as signed, so 0x80000001 arrives as -2147483647.
    return app ? app->GetString(int32_t(uint32_t(id)), part) : gCString();
}

int32_t DrawFrame(CWidget* widget, int32_t imageId, bool threeSlice)
{
    auto* face = dynamic_cast<CImWidget*>(widget);
    CImage* picture = gGetImageResource(imageId, nullptr, nullptr);
    // Returns before touching the widget, so a missing picture leaves its image as it was.
    if (!face || !face->GetImage() || !picture) return kResultCreateFailed;
    (void)face->DecompressImage();
    const int32_t rc = threeSlice ? gDrawThreeSlice(face->GetImage(), picture, false, true)
                                  : gDrawNineSlice(face->GetImage(), picture, true);
    if (rc) return rc;
    (void)face->RefreshEffects(0);
    face->Redraw(0);
    return kResultSuccess;
}

void DrawOnlyIn(CWidgetEffectBase* effect, const gCRect& area, int32_t width, int32_t height)
{
    if (!effect) return;
    effect->Invalidate(0);
    // The area is clamped to the owner: area {-5,10,300,50} in a 200x100 owner becomes
    // {0,10,200,50}.
    const gCRect a{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
                   std::min(area.bottom, height)};
    if (a.left >= a.right || a.top >= a.bottom) {
        (void)effect->InvalidateRect({0, 0, width, height}, 0);
        return;
    }
    // The four bands around the area.
    const gCRect bands[] = {{0, 0, width, a.top}, {0, a.bottom, width, height}, {0, a.top, a.left, a.bottom},
                            {a.right, a.top, width, a.bottom}};
    // Bands of zero width or height, as when the area touches an owner edge, are skipped.
    for (const gCRect& band : bands)
        if (band.left < band.right && band.top < band.bottom) (void)effect->InvalidateRect(band, 0);
}

bool TrackPress(CWidget* widget, bool shared, const std::function<bool()>& abandon)
{
    auto* backdrop = dynamic_cast<CBackdrop*>(widget->GetRoot());
    const CHeldLoop loop{.backdrop = backdrop, .capture = widget, .sharedCapture = shared};
    // The loop goes on while abandon is empty or answers false; a stop from it counts as
    // abandoned.
    const bool abandoned = gWhileButtonHeld(loop, [&] { return !(abandon && abandon()); }) == eHeldEnd::kStopped;
    // Where the button came up counts, though the pointer has gone on since.
    return !abandoned && backdrop && gHeldButtonCameUpOver(widget, eHeldButton::kPrimary);
}

} // namespace updatepane
