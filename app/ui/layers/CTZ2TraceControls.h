#pragma once
// CTZ2TraceControls: the modal pane in which the user sets up the tracing image, the picture laid
// over the canvas as a guide: a miniature of the canvas with the image placed as the canvas places
// it, the placement mode, loading an image, the image's opacity, and whether a drag on the canvas
// moves or scales the image. The settings live in the canvas; the pane only asks and tells the
// document target, and redraws its miniature when a setting changes.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gTextIds.h"

class CTZ2Control;

// What a press on the canvas adjusts while the pane is open (placed and tiled modes).
enum eTraceDragKind : int32_t {
    kTraceDragUnset = 0,
    kTraceDragMove = 1,
    kTraceDragScale = 2,
};

class CTZ2TraceControls : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 10000;
    static constexpr int32_t kBackgroundId = 10001;
    static constexpr int32_t kCloseAreaId = 10002;
    static constexpr int32_t kPreviewAreaId = 10010;
    static constexpr int32_t kPreviewImageId = 10015;
    static constexpr int32_t kModeButtonId = 100330;
    static constexpr int32_t kOpenButtonId = 100331;
    static constexpr int32_t kOpacityDialId = 100335;
    static constexpr int32_t kSideItemId = 100336;
    static constexpr int32_t kMoveButtonId = 100340;
    static constexpr int32_t kScaleButtonId = 100341;
    static constexpr int32_t kMoveLabelId = 100342;
    static constexpr int32_t kModeMenuId = 100321;
    static constexpr int32_t kDialNameText = 100753;
    static constexpr int32_t kFrameImageId = 4151;
    // Scale values a drag keeps to, and how much one pixel of drag changes it.
    static constexpr float kScaleMin = 0.001f;
    static constexpr float kScaleMax = 1.0f;
    static constexpr float kScalePerPixel = 0.001f;

    CTZ2TraceControls();
    ~CTZ2TraceControls() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;

    // Redraws the miniature from the canvas's tracing settings; nothing while the root is hidden.
    [[nodiscard]] int32_t DrawPreview(int32_t flush);
    // Enables the move and scale buttons in the placed and tiled modes and shows the drag kind
    // (mode -1: asked of the document).
    void UpdateDragButtons(int32_t mode);
    [[nodiscard]] int32_t OnControlClicked(CTZ2Control* control);
    [[nodiscard]] int32_t OnPopupChoice(int64_t itemId);
    // The image dialog and the load, as the miniature's press runs them.
    void LoadTracingImage();
    // The drags of a press on the canvas while the pane is open, from where the press went down
    // (pressed, on the screen; null: the pointer now) to where the button came up.
    [[nodiscard]] int32_t TrackMoveDrag(const gCPoint* pressed = nullptr);
    [[nodiscard]] int32_t TrackScaleDrag(const gCPoint* pressed = nullptr);
    // The scale value a drag of dx pixels from value reaches.
    static float DraggedScale(float value, int32_t dx);

    // Widget handlers; the user value is the pane.
    static int32_t OnRootKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key);
    static int32_t OnRootMessage(int64_t user, CWidget* w, uint32_t message, int64_t a, int64_t b);
    static int32_t OnPreviewPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnCloseHeartbeat(int64_t user, CWidget* w);
    static int32_t OnClosePress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);

    gCArray<CTZ2Control*> controls;
    int32_t sideColumn = 0;
    int32_t dragKind = kTraceDragUnset;

private:
    CTZ2Control* FindControl(int32_t id) const;
    // Close tween to rest, highlight off, every control at rest.
    void ResetLooks();
    // The tracing mode, or -1 when the query fails.
    int32_t QueryMode();
    int32_t DrawPreviewImage();
};
