#pragma once
// CTZ2CursorManager: decides which pointer the user sees over the canvas view. For the painting tools
// it replaces the pointer by a live outline of the tool head, painted into the view at the pen, sized
// from the tool's size, its pressure setting and the zoom, and turned by the pen's rotation or the
// stroke direction; for the other tools it names a stock cursor. One instance lives in the main
// window's backdrop, which hands it every message it receives. It keeps the outline now on screen so
// that a change invalidates only the old and the new outline; the view then repaints those areas
// and DrawToolOutline paints the outline over the canvas.
#include <cstdint>

#include "app/tools/cursor/CCursorCanvas.h"
#include "app/tools/cursor/CCursorHost.h"
#include "app/tools/cursor/CCursorState.h"
#include "app/tools/cursor/CToolOutline.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPenSample.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class CImageBase;
class CToolBase;
class gCChunk;
class gCStream;

// Cursor ids: indices into the backdrop's stock cursor list, and two that are not stock cursors.
enum eCanvasCursor : int32_t {
    kCursorOutline = -2, // the drawn tool outline
    kCursorNone = -1,    // no canvas cursor: the backdrop's cursor widget is cleared
    kCursorHidden = 0,
    kCursorPointer = 34,
    kCursorMove = 36,
    kCursorRotate = 37,
    kCursorZoom = 38,
    kCursorAlternate = 41,
};

// Preferences chunks (int32 payloads): the plain-pointer and alternate-pointer flags.
inline constexpr uint32_t kChunkPlainPointer = 0xFF003095;
inline constexpr uint32_t kChunkAlternatePointer = 0xFF003202;

class CTZ2CursorManager : public gCCmdTarget {
public:
    CTZ2CursorManager() = default;
    ~CTZ2CursorManager() override = default;

    // The backdrop and application services; without them the manager changes no cursor.
    void SetHost(CCursorHost* host) { mHost = host; }

    // The canvas, cursor query and pointer preference messages; answers 0.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    void SetPlainPointer(int32_t plain) { mPlainPointer = plain; }
    void SetAlternatePointer(int32_t alternate) { mAlternatePointer = alternate; }
    int32_t GetPlainPointer() const { return mPlainPointer; }
    int32_t GetAlternatePointer() const { return mAlternatePointer; }

    // The two preference chunks, written in turn; and one chunk read back (other types are left).
    [[nodiscard]] int32_t SavePreferences(gCStream* stream) const;
    [[nodiscard]] int32_t LoadPreference(gCChunk& chunk);

    // Called whenever the pointer, the tool, the view transform or the modifiers may have changed the
    // cursor. A null view removes the outline (the pointer left the canvas); a null sample means the
    // current tool's newest pen sample.
    void UpdateCursor(CCursorView* view, const gCPenSample* sample, int32_t flush);
    // 0 when the outline is shown or updated, 2 when none can be shown.
    [[nodiscard]] int32_t UpdateOutline(const gCPenSample* sample, int32_t flush);
    // Paints the outline into the view image after the canvas was drawn there; dirty null: everywhere.
    void DrawToolOutline(CImageBase* target, const gCRect* dirty);

    // Invalidation of the shape of mOutline (each stores its shape points first).
    void InvalidateRing();
    void InvalidateEllipse();
    void InvalidateSprayShape();
    void InvalidateBlade(float k);
    void InvalidateRollerRect();
    void InvalidateSegment(gCFPoint a, gCFPoint b);
    // Painting of the shape of mOutline.
    void PaintRing(CImageBase* target, const gCRect* dirty);
    void PaintEllipse(CImageBase* target, const gCRect* dirty);
    void PaintSprayShape(CImageBase* target, const gCRect* dirty);
    void PaintRollerRect(CImageBase* target, const gCRect* dirty);
    void PaintSegment(CImageBase* target, const gCRect* dirty, gCFPoint a, gCFPoint b);

    // Readers for the backdrop and tests.
    const CCursorState& GetOutline() const { return mOutline; }
    int32_t GetLastCursor() const { return mLastCursor; }
    int32_t IsOutlineDrawn() const { return mOutlineDrawn; }
    const gCFPoint* GetShapePoints() const { return mShapePoints; }

private:
    // The cursor choice for a view (the cursor query).
    void ChooseCursor(CCursorQuery* query) const;
    // The tool the pen works with now: the eraser tool while the eraser end is in use.
    CToolBase* ActiveTool(CToolBase* current) const;
    // The outline state for a sample and the tool; false when there is no tool.
    bool ComputeOutline(const gCPenSample* sample, int32_t down, CCursorState* next) const;
    // Invalidates the shape of mOutline in pass 0 (erase) or 1 (show).
    void InvalidateShape(int32_t pass, int32_t down);
    CToolOutline Geometry() const;
    float RingRadius() const;
    bool Down() const { return mHost && mHost->IsPenDown(); }

    int32_t mPlainPointer = 0;
    int32_t mAlternatePointer = 0;
    CCursorCanvas* mCanvas = nullptr; // not owned
    int32_t mLastCursor = kCursorNone;
    CCursorState mOutline;
    int32_t mButtonWasDown = 0;
    int32_t mOutlineDrawn = 0;
    gCFPoint mShapePoints[4] = {};
    CCursorHost* mHost = nullptr; // not owned
};
