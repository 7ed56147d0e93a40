#pragma once
// CTZ2FloatingColour: the floating colour well, a modal pane that opens over a pressed colour well of
// another pane (its owner). While a press goes on, the colour under the pointer on one of the well's
// five colour sources is reported to the owner at once, so the owner previews it; anywhere else the
// starting colour is reported again. A drag closes the well on release and keeps the last colour. A
// plain click leaves the well open with an accept/cancel strip (right half accepts, left half
// cancels); keys accept (Enter, O, Y) or cancel (Esc, C, N), and cancelling gives the owner back the
// starting colour.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"

class CTZ2Button;
class CTimeStep;
class CWidgetEffectBase;
struct gCPoint;

// How the well was closed: the result its Hide carries.
enum eFloatingColourClose : int32_t {
    kFloatingColourDragged = 0, // after a drag: the last reported colour stays
    kFloatingColourAccept = 1,
    kFloatingColourCancel = 2, // the owner gets the starting colour back
};

class CTZ2FloatingColour : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 100600;
    static constexpr int32_t kFrameImageId = 4151;
    static constexpr int32_t kFirstSourceId = 100622;
    static constexpr int32_t kLastSourceId = 100626;
    static constexpr int32_t kStripId = 100630;
    static constexpr int32_t kReleaseTargetId = 100640;
    static constexpr int32_t kButtonId = 100641;
    // Moved down in the Japanese interface.
    static constexpr int32_t kShiftedIdA = 100515;
    static constexpr int32_t kShiftedIdB = 100517;
    static constexpr int32_t kJapaneseShift = 7;
    // A press that strays further than this (in x or y) is a drag.
    static constexpr int32_t kDragSlack = 10;
    // The strip's halves light up to this opacity under the pointer.
    static constexpr float kStripHover = 80.0f;

    CTZ2FloatingColour();
    ~CTZ2FloatingColour() override;

    // Frames and hooks the strip, gives it its tweens and halves, hooks the sources and the keys.
    // 24 without the frame picture, a tween or the button; 22 without the strip or its two overlay
    // effects; else a drawing or attach code.
    [[nodiscard]] int32_t OnCreate() override;
    // 0xff001044 passes the colour on to the owner and takes it as the current one. Answers 0.
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // The show value's low 32 bits are the starting colour.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    // param is the close result; a cancel reports the starting colour.
    [[nodiscard]] int32_t OnHiding(int64_t param) override;
    [[nodiscard]] int32_t OnShown() override;

    // Follows the press that opened the well, right after it was shown, from where the button went
    // down (on the screen; null: the pointer now) to where it came up. Answers 0.
    [[nodiscard]] int32_t TrackPress(const gCPoint* press = nullptr);
    // The strip at rest: tweens at 0, both halves dark, the button released.
    void ResetStrip();

    // Widget callbacks; the user value is the pane.
    static int32_t OnKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    static int32_t OnSourcePress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    static int32_t StripHeartbeat(int64_t user, CWidget* strip);
    static int32_t OnStripPress(int64_t user, CWidget* strip, CWidget** handledBy, const gCPoint* local);

    static bool IsSource(const CWidget* widget);

    int32_t stayOpen = 0;
    uint32_t startColour = 0;
    uint32_t currentColour = 0;
    CTZ2Button* buttonControl = nullptr;

private:
    // currentColour becomes colour and the owner, when there is one, is told.
    void Report(uint32_t colour);
    // Tells the owner without changing currentColour.
    void TellOwner(uint32_t colour);
    // The drag's report for a point of the backdrop: the pixel there over a source, else the starting
    // colour; nothing off every widget.
    void ReportAt(gCPoint p);
    // Runs heartbeat ticks until the show's fade-in has put the well on the screen, for no longer than
    // the fade lasts and a margin: what lies under a point is judged on the well itself.
    void AwaitShown();
    // The cursor in the backdrop's coordinates.
    gCPoint CursorInBackdrop() const;
    CWidget* Strip() const;
    CTimeStep* StripTween(int32_t index) const;
};
