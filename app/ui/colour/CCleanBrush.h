#pragma once
// CCleanBrush: the clean-brush control, a small pane at the bottom edge of the main window. It rises
// into view while the current tool carries paint on its head and cleans itself only on request, and
// sinks below the edge otherwise. A click cleans the brush (the head takes the plain current colour),
// plays the click sound and mixes the current colour into the pane's swatch, which so shows a colour
// built from everything cleaned so far.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gTextIds.h"

class CImage;
class CImWidget;
struct gCPoint;

class CCleanBrush : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 900;
    static constexpr int32_t kSwatchId = 910;
    static constexpr int32_t kBaseImageId = 911;
    static constexpr int32_t kTintImageId = 912;
    // The swatch's colour before anything was cleaned.
    static constexpr uint32_t kStartColour = 0xFF87FFFEu;
    // The root's distance above the window's bottom edge when shown and when put away.
    static constexpr int32_t kShownY = 5;
    static constexpr int32_t kHiddenY = -100;

    CCleanBrush();
    // The images are the cache's and the tween the root's: nothing to free.
    ~CCleanBrush() override = default;

    // Hooks the press and the slide, finds the swatch and its pictures and tints it. The flag query's
    // code, 22 without the swatch widget, 24 without the tween or a picture.
    [[nodiscard]] int32_t OnCreate() override;
    // Follows the tool selection and the auto-clean setting; answers 0.
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // The heartbeat slides the pane; the base must not. Answers 2.
    [[nodiscard]] int32_t OnCollapsing(int32_t collapse, int32_t animate) override;

    // Mixes colour into the swatch colour (the first time after start the start colour) and shows it.
    // 22 without the swatch or its pictures, 6 when the tint picture cannot be locked, or the
    // multiply's code; the swatch colour then stays.
    [[nodiscard]] int32_t TintSwatch(uint32_t colour, bool redraw);
    // The mix TintSwatch makes: each channel moves (new - old + 1) x 80 / 256 from old toward new.
    static uint32_t MixColour(uint32_t swatch, uint32_t colour);

    // Root callbacks; the user value is the pane.
    static int32_t OnPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    static int32_t OnHeartbeat(int64_t user, CWidget* widget);

    // The y the pane slides to now.
    int32_t SlideTarget() const;

    int32_t showWanted = 0;
    int32_t toolHoldsPaint = 0;
    int32_t collapsedNow = 0;
    CImWidget* swatchWidget = nullptr;
    CImage* tintImage = nullptr;
    CImage* baseImage = nullptr;
    uint32_t swatchColour = 0;

private:
    // Asks the document controller for the tool's state after a tool change.
    void RefreshToolState();
    // Cleans the brush after a press released over the pane.
    void Clean();
};
