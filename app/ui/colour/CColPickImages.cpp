// The colour picker's arc and slider images, its markers, the pointer tracking and the mode menu.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/colour/CColPick.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gMessages.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int64_t kEmptyItem = 3000000321;
// The mode menu opens left and up from the button.
constexpr int32_t kModeMenuDirection = kPopupLeftUp;

// The fraction is rounded to the nearest step and clamped: 0.5 gives 128, -0.1 gives 0, 1.2 gives
// 255.
uint32_t Byte(float fraction) { return uint32_t(std::clamp(std::lrintf(fraction * 255.0f), 0L, 255L)); }

// The distance beyond the corner pixels over which a fraction runs from 0 to 1; an arc too small
// to have any keeps a divisor of 1 rather than dividing by zero.
float RadiusSpan(int32_t span) { return float(std::max(span, 1)); }

} // namespace

float CColPick::PointerRadius(float d, int32_t w)
{
    // For example, with w 200 the span is 175: a distance of 24 gives 0, 111.5 gives 0.5, and 199
    // gives 1.
    const float r = (d - float(kArcCorner)) / RadiusSpan(w - kArcCorner - 1);
    return std::clamp(r, 0.0f, 1.0f);
}

uint32_t CColPick::ArcColour(float a, float r) const
{
    // a runs from 0 along the bottom edge to 1 up the corner's column. The RGB modes put a and r
    // straight into bytes, and the top byte is always 0.
    switch (mode) {
    case kColPickSaturationSlider: return gHLSToRGB(a, r, 1.0f);
    case kColPickLightnessSlider: return gHLSToRGB(a, 0.5f, r);
    case kColPickHueSlider: return gHLSToRGB(hue, a, r);
    case kColPickBlueSlider: return (Byte(a) << 16) | (Byte(r) << 8);
    case kColPickGreenSlider: return (Byte(a) << 16) | Byte(r);
    case kColPickRedSlider: return Byte(a) | (Byte(r) << 8);
    default: return 0;
    }
}

uint32_t CColPick::SliderColour(float v) const
{
    switch (mode) {
    // In the hue mode, the slider is a fixed rainbow at full saturation and mid lightness; in the
    // RGB modes it is a ramp of one channel.
    case kColPickSaturationSlider: return gHLSToRGB(hue, lightness, v);
    case kColPickLightnessSlider: return gHLSToRGB(hue, v, saturation);
    case kColPickHueSlider: return gHLSToRGB(v, 0.5f, 1.0f);
    case kColPickBlueSlider: return Byte(v);
    case kColPickGreenSlider: return Byte(v) << 8;
    case kColPickRedSlider: return Byte(v) << 16;
    default: return 0;
    }
}

int32_t CColPick::PaintArc(CImageBase* image, CImageBase* shape) const
{
    CImNav nav(image, nullptr);
    // A navigator without a first row means the arc image has no pixels.
    if (!nav.Row(0)) return kResultNoMemory;
    CImNav shapeNav(shape, nullptr);
    if (!shapeNav.Row(0)) return kResultCreateFailed;
    // The shape must match the arc image pixel for pixel, because its alpha is copied into every
    // painted pixel.
    if (shapeNav.width != nav.width || shapeNav.height != nav.height) return kResultCreateFailed;

    const int32_t w = nav.width;
    const int32_t h = nav.height;
    // The disc's centre is the bottom-right pixel. Pixels farther than w from it keep whatever the
    // image had.
    const float limit = float(w) * float(w);
    // The span here is w - kArcCorner, while PointerRadius divides by one pixel less.
    const float span = RadiusSpan(w - kArcCorner);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = nav.Row(y);
        const uint32_t* shapeRow = shapeNav.Row(y);
        const int32_t dy = h - 1 - y;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t dx = w - 1 - x;
            const float q = float(dx * dx + dy * dy);
            if (q > limit) continue;
            // The angle 0..π/2 is mapped onto a fraction 0..1.
            const float a = std::atan2(float(dy), float(dx)) * 2.0f / kPi;
            // r is clamped below at 0 for the corner pixels, but not above.
            const float r = std::max((std::sqrt(q) - float(kArcCorner)) / span, 0.0f);
            row[x] = (shapeRow[x] & 0xFF000000u) | ArcColour(a, r);
        }
    }
    return kResultSuccess;
}

int32_t CColPick::PaintSlider(CImageBase* image) const
{
    CImNav nav(image, nullptr);
    if (!nav.Row(0)) return kResultNoMemory;
    // Row y gets the value 1 - y/h, so the top row is 1. With h 100, the bottom row is 0.01.
    const float step = 1.0f / float(nav.height);
    for (int32_t y = 0; y < nav.height; ++y) {
        const uint32_t rgb = SliderColour(1.0f - float(y) * step);
        uint32_t* row = nav.Row(y);
        // Each pixel keeps its own alpha; only the RGB bits are replaced.
        for (int32_t x = 0; x < nav.width; ++x) row[x] = (row[x] & 0xFF000000u) | rgb;
    }
    return kResultSuccess;
}

int32_t CColPick::RenderArc()
{
    if (!arc) return kResultBadParameter;
    CImageBase* image = arc->GetImage();
    if (!image) return kResultNoMemory;
    {
        CImNav nav(image, nullptr);
        if (!nav.Row(0)) return kResultNoMemory;
    }
    // The shape image is loaded for each render and freed by the unique_ptr on every path out.
    std::unique_ptr<CImage> shape(CImage::CreateByID(kArcShapeImageId, nullptr, nullptr));
    if (!shape) return kResultResourceNotFound;
    if (int32_t rc = PaintArc(image, shape.get())) return rc;
    (void)arc->RefreshEffects(0);
    arc->Redraw(0);
    return kResultSuccess;
}

int32_t CColPick::RenderSlider()
{
    if (!slider) return kResultBadParameter;
    CImageBase* image = slider->GetImage();
    if (!image) return kResultNoMemory;
    if (int32_t rc = PaintSlider(image)) return rc;
    slider->Redraw(0);
    return kResultSuccess;
}

int32_t CColPick::PlaceMarkers()
{
    // All four widgets are needed; a missing one answers kResultBadParameter.
    if (!slider || !arc || !arcMarker || !sliderMarker) return kResultBadParameter;
    const float red = float((colour >> 16) & 0xFF) / 255.0f;
    const float green = float((colour >> 8) & 0xFF) / 255.0f;
    const float blue = float(colour & 0xFF) / 255.0f;
    float angle = 0.0f, radius = 0.0f, value = 0.0f;
    // The axis assignment matches ArcColour and TrackArc, so the marker lands on the pixel that
    // shows the colour.
    switch (mode) {
    case kColPickSaturationSlider: angle = hue, radius = lightness, value = saturation; break;
    case kColPickLightnessSlider: angle = hue, radius = saturation, value = lightness; break;
    case kColPickHueSlider: angle = lightness, radius = saturation, value = hue; break;
    case kColPickBlueSlider: angle = red, radius = green, value = blue; break;
    case kColPickGreenSlider: angle = red, radius = blue, value = green; break;
    // The default case is the red-slider mode.
    default: angle = blue, radius = green, value = red; break;
    }
    const int32_t w = arc->GetWidth();
    const float radians = angle * kPi / 2.0f;
    // A radius of 0 sits at the corner pixels' edge. With w 200, angle 0 and radius 1 give 199
    // pixels, so cx is 0 and cy is 199.
    const float pixels = float(w - 1 - kArcCorner) * radius + float(kArcCorner);
    const float cx = float(w - 1) - std::cos(radians) * pixels;
    const float cy = float(w - 1) - std::sin(radians) * pixels;
    if (int32_t rc = arcMarker->SetPosition(int32_t(std::lrintf(cx - float(arcMarker->GetWidth()) * 0.5f)),
                                            int32_t(std::lrintf(cy - float(arcMarker->GetHeight()) * 0.5f)), 0))
        return rc;
    // A value of 1 puts the marker centred on the top edge. With a height of 100 and a 10-pixel
    // marker, a value of 0.5 gives y 45.
    const float y = (1.0f - value) * float(slider->GetHeight()) - float(sliderMarker->GetHeight()) * 0.5f;
    if (int32_t rc = sliderMarker->SetY(int32_t(std::lrintf(y)), 0)) return rc;
    arc->Flush();
    return kResultSuccess;
}

void CColPick::BuildHitStrip()
{
    CWidget* sliderParent = slider ? slider->parent : nullptr;
    CWidget* arcParent = arc ? arc->parent : nullptr;
    if (!sliderParent || !arcParent) return;
    auto* strip = new CWidget();
    strip->SetShown(1, 0);
    strip->SetOpaqueThreshold(1);
    const int32_t arcRight = arc->GetPosition().x + arc->GetWidth();
    // The strip is as wide as the space right of the arc inside its parent, and as tall as the
    // slider.
    const int32_t width = arcParent->GetWidth() - arcRight;
    (void)strip->SetSize(width, slider->GetHeight(), 0);
    (void)strip->SetPosition(sliderParent->GetWidth() - width, slider->GetPosition().y, 0);
    // If the strip cannot be inserted, the slider keeps its own press handler.
    if (sliderParent->InsertChild(strip, 0) != kResultSuccess) {
        delete strip;
        return;
    }
    // After this, slider presses come only through the strip, still to OnSliderPress.
    slider->SetLButtonDownHandler(nullptr, 0);
    strip->SetLButtonDownHandler(&CColPick::OnSliderPress, gMessageValue(this));
}

int32_t CColPick::OnSliderPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local)
{
    // The press is converted to screen pixels, because tracking follows the pointer on the screen.
    const gCPoint press = gPressOnScreen(widget, local);
    return gMessagePointer<CColPick>(user)->TrackSlider(handledBy, &press);
}

int32_t CColPick::OnArcPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local)
{
    const gCPoint press = gPressOnScreen(widget, local);
    return gMessagePointer<CColPick>(user)->TrackArc(handledBy, &press);
}

int32_t CColPick::OnSwatchPress(int64_t, CWidget* widget, CWidget** handledBy, const gCPoint*)
{
    // A swatch press is claimed and tracked like a button press; the colour does not change here.
    if (handledBy) *handledBy = widget;
    (void)CTZ2Control::TrackWidgetPress(widget, CTZ2Control::kPrimaryButton);
    return 0;
}

namespace {

// A point of the screen in a widget's pixels, clamped to its edge pixels.
gCPoint Clamped(gCPoint p, const CWidget* widget)
{
    widget->ScreenToLocalPoint(p);
    // The upper bound is held at 0 or more, so a widget with no width or height clamps to 0
    // instead of an empty range.
    p.x = std::clamp(p.x, 0, std::max(widget->GetWidth() - 1, 0));
    p.y = std::clamp(p.y, 0, std::max(widget->GetHeight() - 1, 0));
    return p;
}

// The pointer loop of the slider and the arc: from the press (null: the pointer now) each position the
// pointer took, the release's point last, goes to pass, and every round passes once at least (a pass
// reports the colour, whether it changed or not). The first round runs though the button is up already.
int32_t FollowPicker(const gCPoint* press, const std::function<int32_t(gCPoint)>& pass)
{
    int32_t rc = 0;
    const gCPoint start = press ? *press : gPressOnScreen(nullptr, nullptr);
    (void)gFollowHeldPointer({.firstRoundUnheld = true, .everyRound = true}, start,
                             [&](gCPoint p, gCPoint) { return (rc = pass(p)) == 0; });
    return rc;
}

} // namespace

int32_t CColPick::TrackSlider(CWidget** handledBy, const gCPoint* press)
{
    CAppBase* app = CAppBase::Get();
    if (!app || !slider) return 0;
    // -1,-1 matches no clamped point, so the first round always computes a colour.
    gCPoint last{-1, -1};
    const int32_t rc = FollowPicker(press, [&](gCPoint onScreen) {
        const gCPoint p = Clamped(onScreen, slider);
        if (p.x != last.x || p.y != last.y) {
            last = p;
            // A one-row slider has no span: its only row is the top value.
            const int32_t span = std::max(slider->GetHeight() - 1, 1);
            const float v = 1.0f - float(p.y) / float(span);
            const uint32_t byte = uint32_t(255 - (p.y * 255) / span);
            switch (mode) {
            case kColPickSaturationSlider: saturation = v, ColourFromHLS(); break;
            case kColPickLightnessSlider: lightness = v, ColourFromHLS(); break;
            case kColPickHueSlider: hue = v, ColourFromHLS(); break;
            case kColPickBlueSlider: SetColourByte(0, byte), HLSFromColour(); break;
            case kColPickGreenSlider: SetColourByte(8, byte), HLSFromColour(); break;
            default: SetColourByte(16, byte), HLSFromColour(); break;
            }
            (void)app->RunHeartbeatTick();
        }
        // Every round sends the colour, even when the pointer has not moved to a new pixel.
        return SendColour();
    });
    if (rc) return rc;
    // handledBy is set only when tracking succeeds; TrackArc sets it before it starts.
    if (handledBy) *handledBy = slider;
    return 0;
}

int32_t CColPick::TrackArc(CWidget** handledBy, const gCPoint* press)
{
    if (handledBy) *handledBy = arc;
    CAppBase* app = CAppBase::Get();
    if (!app || !arc) return 0;
    gCPoint last{-1, -1};
    return FollowPicker(press, [&](gCPoint onScreen) {
        const gCPoint p = Clamped(onScreen, arc);
        if (p.x != last.x || p.y != last.y) {
            last = p;
            const int32_t w = arc->GetWidth();
            const int32_t dx = w - 1 - p.x;
            // The angle is measured from the arc's bottom-right pixel, as in PaintArc; the radius
            // uses the width as its scale.
            const int32_t dy = arc->GetHeight() - 1 - p.y;
            const float a = std::atan2(float(dy), float(dx)) * 2.0f / kPi;
            const float r = PointerRadius(std::sqrt(float(dx * dx + dy * dy)), w);
            switch (mode) {
            case kColPickSaturationSlider: hue = a, lightness = r, ColourFromHLS(); break;
            case kColPickLightnessSlider: hue = a, saturation = r, ColourFromHLS(); break;
            case kColPickHueSlider: lightness = a, saturation = r, ColourFromHLS(); break;
            case kColPickBlueSlider: SetColourByte(16, Byte(a)), SetColourByte(8, Byte(r)), HLSFromColour(); break;
            case kColPickGreenSlider: SetColourByte(16, Byte(a)), SetColourByte(0, Byte(r)), HLSFromColour(); break;
            default: SetColourByte(0, Byte(a)), SetColourByte(8, Byte(r)), HLSFromColour(); break;
            }
        }
        return SendColour();
    });
}

int32_t CColPick::OpenModeMenu()
{
    CMenuIdList disabled;
    CMenuIdList ticked;
    // The tracing-colour item is disabled without a tracing image, and ticked while the document's
    // flag is set.
    if (!HasTracingImage()) (void)disabled.Add(kTextTracingColours);
    if (TracingColourFlag()) (void)ticked.Add(kTextTracingColours);
    // The mode items are consecutive text ids, so the current mode's item is
    // kTextColourSliderFirst plus the mode.
    if (mode >= 0 && mode < kColPickModeCount) (void)ticked.Add(kTextColourSliderFirst + mode);

    gCPoint at{};
    if (modeButton && modeButton->widget) {
        // The button's position is converted to root coordinates so the menu opens at the button.
        at = modeButton->widget->GetPosition();
        if (CWidget* parent = modeButton->widget->parent) parent->LocalToRootPoint(at);
    }
    CTZ3ChoiceMenus* opener = menus;
    if (!opener) {
        CTZ2PanelHost* backdrop = PanelHost();
        opener = backdrop ? backdrop->GetPopupManager() : nullptr;
    }
    if (opener) {
        COpenMenuRequest request;
        request.owner = this;
        request.resourceId = kModeMenuId;
        request.x = at.x;
        request.y = at.y;
        request.direction = kModeMenuDirection;
        request.disabledIds = &disabled;
        request.checkedIds = &ticked;
        (void)opener->OpenMenu(request);
    }
    // The lists are handed over by pointer and released here, after OpenMenu returns.
    disabled.Release();
    ticked.Release();
    return 0;
}

int32_t CColPick::OnModeMenuItem(CTZ2PopupMenu* menu, int64_t item)
{
    // -1 means no item was chosen.
    if (!menu || item == -1) return 0;
    CAppBase* app = CAppBase::Get();
    if (!app) return 0;
    const gCString name = menu->GetName();
    const gCString expected = app->GetString(kModeMenuId, 0);
    // Only the menu whose name matches the mode menu's resource string is handled; choices from
    // other popups are ignored.
    if (name.IsEmpty() || expected.IsEmpty() || gIsMissingText(expected) || name.View() != expected.View()) return 0;

    if (item >= kTextColourSliderFirst && item <= kTextColourSliderLast) {
        (void)SetMode(int32_t(item - kTextColourSliderFirst));
    } else if (item == kTextTracingColours) {
        int32_t flag = 0;
        if (int32_t rc = QueryBackbone(kMsgTracingPickColour, this, gMessageValue(&flag))) return rc;
        // The flag is read back from the document and the opposite is sent, so the item toggles
        // the state.
        int32_t toggled = flag == 0 ? 1 : 0;
        if (int32_t rc = SendToBackbone(kMsgTracingPickColour, this, gMessageValue(&toggled))) return rc;
    } else if (item == kEmptyItem) {
        if (CTZ2PanelHost* backdrop = PanelHost()) (void)backdrop->EmptyCommand321();
    }
    return 0;
}
