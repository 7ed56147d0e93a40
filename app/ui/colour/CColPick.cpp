// The colour picker: creation, the colour it keeps, its messages, the mode and the tracing state.
#include "app/ui/colour/CColPick.h"

#include <cmath>

#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"

namespace {

// The main swatch takes presses only where it is this opaque.
constexpr int32_t kSwatchHitThreshold = 250;
// The indicator is drawn as its resource gives it: fainter, its name is lost on the panel.
constexpr int32_t kIndicatorTrackOpacity = 255;
constexpr int32_t kIndicatorPartOpacity = 255;

template <class T>
T* Find(CWidget* root, int32_t id)
{
    return root ? dynamic_cast<T*>(root->FindById(id)) : nullptr;
}

} // namespace

// The expanded and collapsed positions are the root's offsets for the two slide states, and the
// hue, lightness and saturation start from kInitialColour so they agree with colour before
// OnCreate asks the document.
CColPick::CColPick()
{
    resourceId = kResourceId;
    tabId = kTabId;
    expandedX = -3.0f;
    expandedY = -3.0f;
    collapsedX = -133.0f;
    collapsedY = -133.0f;
    TakeHLS(gRGBToHLS(colour));
}

// The mode button and every control in ownedControls (the tracing label's button) belong to the
// pane, so they are deleted here.
CColPick::~CColPick()
{
    delete modeButton;
    for (int32_t i = 0; i < ownedControls.Count(); ++i) delete ownedControls.GetAt(i);
    ownedControls.Release();
}

void CColPick::TakeHLS(const gHLS& hls)
{
    hue = hls.hue;
    lightness = hls.lightness;
    saturation = hls.saturation;
}

void CColPick::HLSFromColour() { TakeHLS(gRGBToHLS(colour)); }

// Only the low 24 bits come from the conversion; the alpha byte of colour is kept as it was.
void CColPick::ColourFromHLS() { colour = (colour & 0xFF000000u) | gHLSToRGB(hue, lightness, saturation); }

void CColPick::SetColourByte(int32_t shift, uint32_t value)
{
    // For example, colour 0xFF80A0FF with shift 8 and value 0x40 clears the green byte and gives
    // 0xFF8040FF; bits of value above 0xFF are dropped.
    colour = (colour & ~(0xFFu << shift)) | ((value & 0xFFu) << shift);
}

int32_t CColPick::OnCreate()
{
    slider = Find<CImWidget>(root, kSliderId);
    arc = Find<CImWidget>(root, kArcId);
    swatch = Find<CCoWidget>(root, kSwatchId);
    collapsedSwatch = Find<CCoWidget>(root, kCollapsedSwatchId);
    // All four widgets are needed before any handler is hooked, so a missing one stops creation
    // with nothing attached.
    if (!slider || !arc || !swatch || !collapsedSwatch) return kResultResourceNotFound;
    swatch->SetOpaqueThreshold(kSwatchHitThreshold);

    // Each handler gets the pane as its user value; the static callbacks turn it back into the
    // CColPick.
    const int64_t self = gMessageValue(this);
    slider->SetLButtonDownHandler(&CColPick::OnSliderPress, self);
    arc->SetLButtonDownHandler(&CColPick::OnArcPress, self);
    swatch->SetLButtonDownHandler(&CColPick::OnSwatchPress, self);
    collapsedSwatch->SetLButtonDownHandler(&CColPick::OnSwatchPress, self);

    sliderMarker = slider->FindById(kSliderMarkerId);
    arcMarker = arc->FindById(kArcMarkerId);
    if (!sliderMarker || !arcMarker) return kResultResourceNotFound;

    // This must come after the slider's handler is set: BuildHitStrip clears that handler and
    // moves the slider press to a strip beside it.
    BuildHitStrip();

    indicatorTrack = root->FindById(kIndicatorTrackId);
    if (indicatorTrack) {
        indicatorTrack->SetOpacity(kIndicatorTrackOpacity, 0);
        for (int32_t id : {kIndicatorTextId, kIndicatorKnobId})
            if (CWidget* part = root->FindById(id)) part->SetOpacity(kIndicatorPartOpacity, 0);
    }
    PlaceIndicatorText();

    modeButton = new CTZ2Button();
    if (!modeButton) return kResultCreateFailed;
    // On failure the button is deleted and nulled, so the destructor does not delete it again.
    if (int32_t rc = modeButton->Attach(root->FindById(kModeButtonId), this, nullptr, -1)) {
        delete modeButton;
        modeButton = nullptr;
        return rc;
    }

    (void)QueryBackbone(kMsgGetColour, this, gMessageValue(&colour));
    // The HLS copy is rebuilt from the document's colour; if the query fails, colour keeps
    // kInitialColour.
    HLSFromColour();

    tracingLabel = root->FindById(kTracingLabelId);
    if (tracingLabel) {
        auto* button = new CTZ2Button();
        (void)button->Attach(tracingLabel, this, nullptr, tracingLabel->GetID());
        // Once added, the array owns the button; if the add fails, the button is freed here.
        if (ownedControls.Add(button) != kResultSuccess) delete button;
        BuildTracingLabel();
    }

    // The images and markers are drawn last, once colour and its HLS copy hold the document's
    // value.
    if (int32_t rc = RenderArc()) return rc;
    if (int32_t rc = RenderSlider()) return rc;
    if (int32_t rc = UpdateSwatches()) return rc;
    return PlaceMarkers();
}

void CColPick::PlaceIndicatorText()
{
    auto* text = Find<CTxWidget>(root, kIndicatorTextId);
    if (!text) return;
    const int64_t language = gInterfaceLanguageTextId();
    // Only French, Spanish and Japanese get a smaller point size and a shifted position; other
    // languages keep the resource's layout.
    if (language == kTextLanguageFrench || language == kTextLanguageSpanish) {
        (void)text->SetPointSize(11.0f, 0, 0);
        (void)text->SetPosition(16, 4, 0);
    } else if (language == kTextLanguageJapanese) {
        (void)text->SetPointSize(10.0f, 0, 0);
        (void)text->SetPosition(11, -5, 0);
    }
}

int32_t CColPick::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgColourChanged: {
        // A query for this message does no work.
        if (isCommand == kMessageQuery) return 0;
        const uint32_t incoming = uint32_t(value);
        // The picker's own echo is skipped: colour already holds it, and rebuilding HLS from the
        // rounded RGB would replace the values the drag set.
        if (sender != this && incoming != colour) {
            colour = incoming;
            HLSFromColour();
        }
        int32_t rc = 0;
        // Only images that depend on the current colour are redrawn: the slider in the saturation
        // and lightness modes, and the arc in the hue mode. In the red, green and blue modes, both
        // images are fixed.
        if (mode == kColPickSaturationSlider || mode == kColPickLightnessSlider)
            rc = RenderSlider();
        else if (mode == kColPickHueSlider)
            rc = RenderArc();
        if (rc) return rc;
        if ((rc = UpdateSwatches())) return rc;
        return PlaceMarkers();
    }
    case kMsgTracingPickColour: {
        const int32_t* flag = gMessagePointer<int32_t>(value);
        // A missing flag pointer counts as 0, the normal layout.
        return ApplyTracingLayout(flag ? *flag : 0, 1);
    }
    case kMsgClearTracingImage: return ApplyTracingLayout(0, 1);
    case kMsgLoadTracingImage:
    case kMsgSetTracingImage: return ApplyTracingLayout(TracingColourFlag(), 1);
    case kMsgControlPressed:
        // Only the pane's own mode button opens the menu; presses on other controls answer 0.
        if (modeButton && sender == modeButton) {
            (void)OpenModeMenu();
            return kMessageNotMine;
        }
        return 0;
    case kMsgControlReleased: {
        auto* control = dynamic_cast<CTZ2Control*>(sender);
        // Releasing the tracing label turns the tracing-colour state off through the document.
        if (control && control->id == kTracingLabelId) {
            int32_t off = 0;
            (void)SendToBackbone(kMsgTracingPickColour, this, gMessageValue(&off));
        }
        return 0;
    }
    case kMsgPopupItemChosen: {
        auto* menu = dynamic_cast<CTZ2PopupMenu*>(sender);
        if (!menu) return 0;
        const int32_t rc = OnModeMenuItem(menu, value);
        // A handled item answers kMessageNotMine unless OnModeMenuItem reports an error code.
        return rc ? rc : kMessageNotMine;
    }
    case kMsgFloatingColourChosen: {
        CWindowBase* window = CAppBase::GetMainWindow();
        CBackdrop* backdrop = gBackdropOf(window);
        (void)SendToBackbone(kMsgColourChanged, backdrop, value);
        return 0;
    }
    case kMsgColourValue: {
        const float* v = gMessagePointer<float>(value);
        return v ? SetIndicatorValue(*v, 1) : 0;
    }
    default: return 0;
    }
}

int32_t CColPick::SetMode(int32_t newMode)
{
    // An out-of-range mode answers success and leaves the mode and images as they are.
    if (newMode < 0 || newMode >= kColPickModeCount) return kResultSuccess;
    mode = newMode;
    // The arc marker is shown again before the images and markers are redrawn for the new mode.
    if (arcMarker) arcMarker->SetShown(1, 0);
    if (int32_t rc = RenderArc()) return rc;
    if (int32_t rc = RenderSlider()) return rc;
    return PlaceMarkers();
}

int32_t CColPick::UpdateSwatches()
{
    // The swatches always show the colour as fully opaque, whatever its alpha byte.
    const uint32_t shown = colour | 0xFF000000u;
    if (swatch) swatch->SetColour(shown, 0);
    if (collapsedSwatch) collapsedSwatch->SetColour(shown, 0);
    return 0;
}

bool CColPick::HasTracingImage()
{
    // If the query fails, image stays null and the answer is false.
    CImage* image = nullptr;
    (void)QueryBackbone(kMsgGetTracingImage, this, gMessageValue(&image));
    return image != nullptr;
}

int32_t CColPick::TracingColourFlag()
{
    // If the query fails, the flag stays 0.
    int32_t flag = 0;
    (void)QueryBackbone(kMsgTracingPickColour, this, gMessageValue(&flag));
    return flag;
}

int32_t CColPick::ApplyTracingLayout(int32_t tracingColour, int32_t flush)
{
    // Without a tracing image, the tracing-colour layout cannot be shown, so the normal layout is
    // used.
    if (!HasTracingImage()) tracingColour = 0;
    CWidget* label = root ? root->FindById(kTracingLabelId) : nullptr;
    CWidget* second = root ? root->FindById(kTracingPartId) : nullptr;
    // Without these parts there is no layout to switch, and the call answers 0.
    if (!label || !second || !arc) return 0;
    // Only a changed layout is shown at once: a new painting without a tracing image changes nothing
    // here, and a flush would draw the whole window before it is ready.
    bool changed = false;
    // changed becomes true as soon as any widget's shown state actually flips.
    const auto show = [&changed](CWidget* widget, int32_t value) {
        if (!widget) return;
        changed = changed || (widget->IsShown() != 0) != (value != 0);
        widget->SetShown(value, 0);
    };
    if (tracingColour) {
        show(arc, 0);
        show(slider, 0);
        show(collapsedSwatch, 0);
        show(label, 1);
        show(second, 1);
    } else {
        // In the normal layout, collapsing swaps the arc for the small collapsed swatch.
        show(arc, collapsed ? 0 : 1);
        show(slider, 1);
        show(collapsedSwatch, collapsed ? 1 : 0);
        show(label, 0);
        show(second, 0);
    }
    if (flush && changed) root->Flush();
    return 0;
}

int32_t CColPick::OnCollapsed(int32_t collapse)
{
    const bool labelShown = tracingLabel && tracingLabel->IsShown();
    // Expanding shows the arc and hides the collapsed swatch before the slide, unless the tracing
    // layout owns those widgets.
    if (!collapse && !labelShown) {
        if (collapsedSwatch) collapsedSwatch->SetShown(0, 0);
        if (arc) arc->SetShown(1, 0);
    }
    return 0;
}

int32_t CColPick::OnSlideDone()
{
    const bool labelShown = tracingLabel && tracingLabel->IsShown();
    // When collapsing, the swap to the collapsed swatch waits until the slide has ended.
    if (collapsed && !labelShown) {
        if (collapsedSwatch) collapsedSwatch->SetShown(1, 0);
        if (arc) arc->SetShown(0, 0);
    }
    return 0;
}

int32_t CColPick::SetIndicatorValue(float value, int32_t flush)
{
    CWidget* knob = root ? root->FindById(kIndicatorKnobId) : nullptr;
    if (!knob) return 0;
    // A negative value asks the document for the current one; if that query fails, the knob stays
    // where it is.
    if (value < 0.0f && QueryBackbone(kMsgColourValue, this, gMessageValue(&value)) != kResultSuccess) return 0;
    CWidget* parent = knob->parent;
    // For example, a 100-pixel parent with a 20-pixel knob gives a span of 80, so a value of 0.5
    // puts the knob at x 40.
    const int32_t span = (parent ? parent->GetWidth() : 0) - knob->GetWidth();
    (void)knob->SetX(int32_t(std::lrintf(float(span) * value)), flush);
    return 0;
}

int32_t CColPick::SendColour() { return SendToBackbone(kMsgColourChanged, this, int64_t(colour)); }
