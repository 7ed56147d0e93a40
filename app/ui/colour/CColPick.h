#pragma once
// CColPick: the colour picker pane. The current colour is shown as a point on a quarter-disc arc
// (two components: the angle around the corner and the distance from it) and on a vertical slider
// (the third), in one of six modes that put hue, lightness and saturation or red, green and blue on
// the axes. The document keeps the colour; the picker keeps a copy, sends every change as
// kMsgColourChanged and redraws when the message comes back.
#include <cstdint>

#include "framework/core/gMessages.h"
#include "app/ui/colour/gHLS.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"

class CCoWidget;
class CImageBase;
class CImWidget;
class CTZ2Button;
class CTZ2Control;
class CTZ2PopupMenu;
class CTZ3ChoiceMenus;
class CWidget;

// Which components lie on the slider, the arc's angle and the arc's radius.
enum eColPickMode : int32_t {
    kColPickSaturationSlider = 0, // slider S, angle H, radius L
    kColPickLightnessSlider = 1,  // slider L, angle H, radius S
    kColPickHueSlider = 2,        // slider H, angle L, radius S
    kColPickBlueSlider = 3,       // slider B, angle R, radius G
    kColPickGreenSlider = 4,      // slider G, angle R, radius B
    kColPickRedSlider = 5,        // slider R, angle B, radius G
    kColPickModeCount = 6,
};

class CColPick : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 5000;
    static constexpr int32_t kTabId = 5007;
    static constexpr int32_t kArcId = 5015;
    static constexpr int32_t kArcShapeImageId = 5016;
    static constexpr int32_t kArcMarkerId = 5017;
    static constexpr int32_t kSliderId = 5020;
    static constexpr int32_t kSliderMarkerId = 5022;
    static constexpr int32_t kSwatchId = 5030;
    static constexpr int32_t kModeButtonId = 5052;
    static constexpr int32_t kCollapsedSwatchId = 5054;
    static constexpr int32_t kTracingLabelId = 5060;
    static constexpr int32_t kTracingPartId = 5070;
    static constexpr int32_t kIndicatorTrackId = 5072;
    static constexpr int32_t kIndicatorTextId = 5073;
    static constexpr int32_t kIndicatorKnobId = 5074;
    static constexpr int32_t kModeMenuId = 6500;
    // The first pixels around the arc's corner all mean radius 0.
    static constexpr int32_t kArcCorner = 24;
    static constexpr uint32_t kInitialColour = 0xFF80A0FFu;

    CColPick();
    ~CColPick() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    [[nodiscard]] int32_t OnCollapsed(int32_t collapse) override;
    [[nodiscard]] int32_t OnSlideDone() override;

    // Modes outside 0..5 (a damaged preferences file) are ignored: the mode in use stays.
    [[nodiscard]] int32_t SetMode(int32_t newMode);
    int32_t GetMode() const { return mode; }
    int32_t ApplyTracingLayout(int32_t tracingColour, int32_t flush);
    int32_t SetIndicatorValue(float value, int32_t flush);
    int32_t UpdateSwatches();

    [[nodiscard]] int32_t RenderArc();
    [[nodiscard]] int32_t RenderSlider();
    [[nodiscard]] int32_t PlaceMarkers();
    // The pointer loops of the slider and the arc, from the press (on the screen; null: the pointer
    // now) to where the button came up.
    [[nodiscard]] int32_t TrackSlider(CWidget** handledBy, const gCPoint* press = nullptr);
    [[nodiscard]] int32_t TrackArc(CWidget** handledBy, const gCPoint* press = nullptr);
    int32_t OpenModeMenu();
    [[nodiscard]] int32_t OnModeMenuItem(CTZ2PopupMenu* menu, int64_t item);

    static int32_t OnSliderPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    static int32_t OnArcPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    static int32_t OnSwatchPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);

    // The radius fraction of a pointer at distance d from the corner of an arc w pixels wide: 0 up to
    // the corner pixels, 1 from w - 1 on, clamped.
    static float PointerRadius(float d, int32_t w);
    // The colour for an arc pixel at angle fraction a and radius fraction r (0x00RRGGBB).
    uint32_t ArcColour(float a, float r) const;
    // The colour of a slider row with value v (0x00RRGGBB).
    uint32_t SliderColour(float v) const;
    // The per-pixel work of RenderArc and RenderSlider on given images: the arc inside the disc with
    // the shape's alpha (5 without pixels, 24 for a shape without pixels or of another size), the
    // slider's rows keeping their alpha (5 without pixels).
    [[nodiscard]] int32_t PaintArc(CImageBase* image, CImageBase* shape) const;
    [[nodiscard]] int32_t PaintSlider(CImageBase* image) const;
    // Bends the flat two-line text image into the 8-bit mask along the quarter ring of that outer
    // radius (inner radius: two thirds of the text's height less). 0, 5 (an image without pixels)
    // or 6 (a ring without width).
    [[nodiscard]] static int32_t BendLabel(CImageBase* flat, CImageBase* mask, int32_t outerRadius);

    CImWidget* slider = nullptr;
    CImWidget* arc = nullptr;
    CWidget* arcMarker = nullptr;
    CWidget* sliderMarker = nullptr;
    CCoWidget* swatch = nullptr;
    CCoWidget* collapsedSwatch = nullptr;
    CWidget* tracingLabel = nullptr;
    uint32_t colour = kInitialColour;
    float hue = 0.0f;
    float lightness = 0.0f;
    float saturation = 0.0f;
    int32_t mode = kColPickLightnessSlider;
    CTZ2Button* modeButton = nullptr;
    gCArray<CTZ2Control*> ownedControls;
    CWidget* indicatorTrack = nullptr;
    // Where the mode menu opens; null: the main window backdrop's popup manager.
    CTZ3ChoiceMenus* menus = nullptr;

private:
    void TakeHLS(const gHLS& hls);
    // After an edit of hue, lightness or saturation / of the red, green or blue bytes.
    void ColourFromHLS();
    void HLSFromColour();
    void SetColourByte(int32_t shift, uint32_t value);
    void BuildHitStrip();
    void PlaceIndicatorText();
    // The curved label of the tracing-colour state; failures leave it incomplete, never fail.
    void BuildTracingLabel();
    int32_t SendColour();
    // The document's tracing-colour flag and whether the painting has a tracing image.
    int32_t TracingColourFlag();
    bool HasTracingImage();
};
