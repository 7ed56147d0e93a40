#pragma once
// CTZ3LayerTransformPanel: the bar at the bottom of the window in which the user moves, turns, scales
// and flips one layer (or a group, or every layer). While it is open the canvas's navigation tools act
// on the layer instead of the view, the other panes are away and every press outside the panel goes to
// the canvas. The transform lives in the renderer; the panel records each state it reaches, so that
// undo and redo step through them, and closes with OK (applied) or any other way (dropped).
#include <cstdint>

#include "app/canvas/TransformState.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gTextIds.h"

class CCanvas;
class CTZ2Button;
class CTZ2Control;
class CTZ3Renderer;

class CTZ3LayerTransformPanel : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 53200;
    static constexpr int32_t kTabId = 53210;
    static constexpr int32_t kFirstWellId = 51720; // + i, i = 0..2
    static constexpr int32_t kMoveButtonId = 51726;
    static constexpr int32_t kZoomButtonId = 51727;
    static constexpr int32_t kRotateButtonId = 51728;
    static constexpr int32_t kSeparatorId = 53220;
    static constexpr int32_t kTextListId = 53230;
    static constexpr int32_t kTextButtonId = 53231;
    static constexpr int32_t kMoreButtonId = 53250;
    static constexpr int32_t kMenuId = 53252;
    static constexpr int32_t kFrameImageId = 4151;
    // The navigation tools' property kTextTransformTarget points them at a layer (-2: the view).
    static constexpr float kNavigationTargetView = -2.0f;

    CTZ3LayerTransformPanel();
    ~CTZ3LayerTransformPanel() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // param: the layer index (a paint layer, a group start marker, or -1 for every layer).
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    // param 3000000010 applies the transform; anything else drops it.
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;
    // Pushes the panel back inside the window after a resize.
    [[nodiscard]] int32_t OnLayout(gCPoint size, int32_t flush) override;

    // Records the renderer's state as the newest one, dropping any redo states.
    void PushHistory(int32_t flush);
    // Steps back (undo) or forward (redo) through the recorded states; 0 or the view hook's code.
    [[nodiscard]] int32_t StepHistory(int32_t back);
    // Flips the transform horizontally or vertically and records it.
    [[nodiscard]] int32_t ToggleFlip(int32_t horizontal, int32_t redraw);
    // Undo and redo look available or not.
    void UpdateUndoButtons(int32_t flush);
    // The navigation button of the tool shows pressed, the other two released.
    void HighlightNavigationTool(int32_t toolId, int32_t redraw);
    [[nodiscard]] int32_t OnButtonClicked(CTZ2Control* control);
    [[nodiscard]] int32_t OnMenuItem(int64_t item);
    // The more button's highlight off and every control at rest.
    void ResetHover();

    // Widget handlers; the user value is the panel.
    static int32_t OnKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    static int32_t OnOutsideMessage(int64_t user, CWidget* widget, uint32_t message, int64_t a, int64_t b);
    static int32_t OnHeartbeat(int64_t user, CWidget* widget);
    static int32_t OnTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local);

    // Where the panel may stand in a parent of that size (top-left corner).
    gCPoint ClampPosition(gCPoint at, int32_t parentWidth, int32_t parentHeight) const;

    gCArray<CTZ2Control*> controls; // owned, in creation order
    CTZ2Button* moreButton = nullptr;
    int32_t previousTool = 0;
    int32_t targetLayer = -1;
    gCArray<TransformState> history;
    int32_t historyIndex = -1;
    // The renderer's preview count when last seen, and when that was (ms): a drag's rough preview is
    // made whole once the pointer has rested this long (short: the whole preview of a large painting
    // takes a few hundred milliseconds itself, and a resting pointer wants it within 300 ms).
    static constexpr uint32_t kRestMilliseconds = 60;
    uint32_t seenPreviewSteps = 0;
    uint32_t seenPreviewAt = 0;

protected:
    // The document's renderer and canvas (null without a document controller).
    virtual CTZ3Renderer* Renderer() const;
    virtual CCanvas* Canvas() const;

private:
    // A button bound to widget (id -1: its own) and kept; null when it cannot be bound.
    CTZ2Button* BindButton(CWidget* widget, int32_t id);
    // A separator from its resource at x; x moves past it.
    void AddSeparator(int32_t* x);
    // One text button per entry of the text list, from x on.
    void AddTextButtons(int32_t* x);
    // The renderer's view hook over the whole canvas image, then the view invalidated.
    [[nodiscard]] int32_t ShowTransform(int32_t redraw);
    // The painting's whole place in the view drawn again.
    void InvalidatePainting(int32_t redraw);
    // A drag's rough preview made whole and exact (what OK applies), and drawn. now: the clock's
    // milliseconds; resting: only once the preview has not changed for kRestMilliseconds.
    [[nodiscard]] int32_t SettleTransform(uint32_t now, bool resting);
    // Points the navigation tools at target (a layer index, or -2 for the view).
    void SetNavigationTarget(float target);
};
