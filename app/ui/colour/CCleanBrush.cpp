/*
 * Drives a small pane with a clean-brush button and a colour swatch, which slides in only while
 * the tool holds paint and does not clean itself. OnCreate asks the backbone about automatic
 * cleaning, picks the starting position and hangs a time step on the root. HandleMessage and
 * RefreshToolState keep showWanted and toolHoldsPaint current from controller commands, and
 * OnHeartbeat eases the root toward the y that SlideTarget picks. A press released on the pane
 * asks the backbone to clean and blends the current colour into the swatch through MixColour and
 * TintSwatch.
 */
#include "app/ui/colour/CCleanBrush.h"

#include "app/tools/engine/CToolBase.h"
#include "app/ui/panes/gDialLayout.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gCompositing.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The root's user-object slot for the slide time step; OnHeartbeat reads it back from there.
constexpr uint32_t kSlideObject = 7;
// The root's y on creation when the pane is wanted, and where its slide starts.
constexpr int32_t kCreateShownY = 10;
constexpr float kShownStart = 5.0f;
constexpr float kHiddenStart = -90.0f;
constexpr float kSlideInterval = 1.0f; // one pixel per millisecond
constexpr int32_t kClickSound = 4;
// The share of a new colour a clean mixes into the swatch, in 256ths.
constexpr uint32_t kMixWeight = 80;

// Turns the handler's user value back into the pane it was registered with.
CCleanBrush* PaneOf(int64_t user) { return gMessagePointer<CCleanBrush>(user); }

// The pane is wanted while the tool does not clean itself.
int32_t WantedFor(int32_t autoClean) { return autoClean == 0 ? 1 : 0; }

} // namespace

CCleanBrush::CCleanBrush()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
}

int32_t CCleanBrush::OnCreate()
{
    int32_t autoClean = 0;
    // A failed query stops creation, since the starting position depends on its answer.
    if (int32_t rc = QueryBackbone(kMsgAutoClean, this, gMessageValue(&autoClean))) return rc;
    showWanted = WantedFor(autoClean);
    float start = kHiddenStart;
    if (showWanted) {
        (void)root->SetY(kCreateShownY, 0);
        start = kShownStart;
    }
    // Start and end are equal, so nothing moves until the heartbeat aims the step at SlideTarget.
    auto* tween = new CTimeStep(start, start, kSlideInterval, 1.0f, 1);
    if (!tween) return kResultCreateFailed;
    (void)root->SetUserObject(kSlideObject, tween);
    (void)root->SetHeartbeatHandler(&CCleanBrush::OnHeartbeat, gMessageValue(this));
    (void)root->SetLButtonDownHandler(&CCleanBrush::OnPress, gMessageValue(this));

    swatchWidget = dynamic_cast<CImWidget*>(root->FindById(kSwatchId));
    if (!swatchWidget) return kResultResourceNotFound;
    // Both pictures must load, because TintSwatch multiplies the recoloured tint over the base.
    baseImage = gGetImageResource(kBaseImageId, nullptr, nullptr);
    tintImage = gGetImageResource(kTintImageId, nullptr, nullptr);
    if (!baseImage || !tintImage) return kResultCreateFailed;
    return TintSwatch(kStartColour, false);
}

// ---- Following the tool ----

void CCleanBrush::RefreshToolState()
{
    int32_t holdsPaint = 0;
    (void)QueryBackbone(kMsgUsesCustomHead, this, gMessageValue(&holdsPaint));
    // toolHoldsPaint and showWanted together decide the slide target, and both are refreshed
    // whenever the tool changes or is reset.
    toolHoldsPaint = holdsPaint;
    int32_t autoClean = 0;
    (void)QueryBackbone(kMsgAutoClean, this, gMessageValue(&autoClean));
    showWanted = WantedFor(autoClean);
}

int32_t CCleanBrush::HandleMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand)
{
    // Only what the controller has carried out counts; its queries pass by.
    if (isCommand != kMessageCommand) return kResultSuccess;
    switch (message) {
    case kMsgToolSelected:
    case kMsgResetTool:
        RefreshToolState();
        break;
    case kMsgAutoClean:
        // The value carries a pointer to the new flag; a null pointer leaves showWanted as it was.
        if (const auto* flag = gMessagePointer<const int32_t>(value)) showWanted = WantedFor(*flag);
        break;
    case kMsgToolProperty:
        if (const auto* property = gMessagePointer<const CToolPropertyValue>(value);
            property && property->textId == kTextDryBrush)
            showWanted = property->value != 1.0f ? 1 : 0;
        break;
    default:
        break;
    }
    return kResultSuccess;
}

int32_t CCleanBrush::OnCollapsing(int32_t collapse, int32_t)
{
    // The veto keeps the normal collapse from running; collapsedNow alone sends the pane to
    // kHiddenY on the next heartbeats.
    collapsedNow = collapse;
    collapsed = collapse;
    return kPaneVeto;
}

// ---- Sliding ----

int32_t CCleanBrush::SlideTarget() const
{
    if (collapsedNow) return kHiddenY;
    return toolHoldsPaint && showWanted ? kShownY : kHiddenY;
}

int32_t CCleanBrush::OnHeartbeat(int64_t user, CWidget* widget)
{
    CCleanBrush* pane = PaneOf(user);
    auto* tween = dynamic_cast<CTimeStep*>(widget->GetUserObject(kSlideObject));
    CBackdrop* backdrop = pane->GetBackdrop();
    // The pane waits while the pointer is outside the window's widgets.
    if (!tween || !backdrop || !backdrop->GetRolloverWidget()) return kResultSuccess;
    // FollowTween advances the step toward the target and gives its current position.
    const int32_t v = diallayout::FollowTween(tween, float(pane->SlideTarget()));
    const int32_t height = widget->parent ? widget->parent->GetHeight() : backdrop->GetHeight();
    // The root moves only when its position differs from the step's value, avoiding a redraw on
    // each idle beat.
    if (height - widget->frameRect.bottom != v) (void)widget->SetY(v, 1);
    return kResultSuccess;
}

// ---- Cleaning ----

int32_t CCleanBrush::OnPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint*)
{
    // The press is claimed and held until release, so the release is judged on this widget.
    if (handledBy) *handledBy = widget;
    diallayout::HoldUntilReleased(widget);
    CCleanBrush* pane = PaneOf(user);
    CBackdrop* backdrop = pane->GetBackdrop();
    // Released elsewhere, the press cleans nothing.
    if (backdrop && backdrop->GetRolloverWidget() == widget) pane->Clean();
    return kResultSuccess;
}

void CCleanBrush::Clean()
{
    (void)SendToBackbone(kMsgCleanBrush, this, 0);
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kClickSound);
    uint32_t colour = 0;
    // The swatch is recoloured only when the colour query succeeds; otherwise it keeps its old
    // tint.
    if (QueryBackbone(kMsgGetColour, this, gMessageValue(&colour)) == kResultSuccess) (void)TintSwatch(colour, true);
}

// ---- The swatch ----

uint32_t CCleanBrush::MixColour(uint32_t swatch, uint32_t colour)
{
    // Red and blue side by side, then green; the +1 per channel rounds toward the new colour. The
    // borrows between channels cancel out once masked.
    const uint32_t s = (colour & 0x00FFFFFFu) | (kMixWeight << 24);
    const uint32_t d = swatch;
    // Worked for one channel: swatch 0, new 255 gives ((255 + 1 − 0) × 80) >> 8 = 80, while equal
    // channels give 0 and stay put.
    const uint32_t rb =
        (((((s & 0x00FF00FFu) + 0x00010001u - (d & 0x00FF00FFu)) * kMixWeight) >> 8) + (d & 0x00FF00FFu)) &
        0x00FF00FFu;
    const uint32_t g = ((((s >> 8) & 0xFFu) + 1u - ((d >> 8) & 0xFFu)) * kMixWeight + (d & 0xFF00FF00u)) & 0xFF00FF00u;
    return ((rb | g) & 0x00FFFFFFu) | 0xFF000000u;
}

int32_t CCleanBrush::TintSwatch(uint32_t colour, bool redraw)
{
    if (!swatchWidget || !baseImage || !tintImage) return kResultResourceNotFound;
    // A zero swatchColour counts as no colour yet, so the first tint takes the colour whole; later
    // mixes always have alpha 0xFF set and are never zero.
    const uint32_t mixed = swatchColour != 0 ? MixColour(swatchColour, colour) : colour;
    {
        CImNav tint(tintImage, nullptr);
        if (!tint.Row(0)) return kResultBadParameter;
        const uint32_t rgb = mixed & 0x00FFFFFFu;
        // Each pixel takes the mixed RGB but keeps its own alpha, so the tint's shape survives.
        for (int32_t y = 0; y < tint.height; ++y) {
            uint32_t* row = tint.Row(y);
            for (int32_t x = 0; x < tint.width; ++x) row[x] = (row[x] & 0xFF000000u) | rgb;
        }
    }
    if (!swatchWidget->GetImage()) {
        // A swatch without an image is prepared first, so the multiply has a destination.
        if (int32_t rc = swatchWidget->Prepare()) return rc;
    }
    (void)swatchWidget->DecompressImage();
    if (int32_t rc = gMultiplyImages(swatchWidget->GetImage(), tintImage, baseImage)) return rc;
    swatchWidget->Redraw(redraw ? 1 : 0);
    // Stored only after a successful multiply, so a failure mixes the next colour against the
    // previous swatch.
    swatchColour = mixed;
    return kResultSuccess;
}
