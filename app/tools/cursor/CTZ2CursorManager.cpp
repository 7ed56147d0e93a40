/*
 * Chooses and keeps up the cursor over the canvas view. The backdrop's cursor query reaches
 * ChooseCursor, which maps the active tool, pen buttons and modifiers to a cursor id. UpdateCursor
 * acts on that id: it shows a stock cursor, hides the cursor, or keeps a tool outline. For an
 * outline, UpdateOutline builds a new CCursorState through ComputeOutline and invalidates the old
 * and the new shape through InvalidateShape. The view's repaint then calls DrawToolOutline, which
 * paints whatever mOutline holds, but only after refresh has been cleared.
 */
#include "app/tools/cursor/CTZ2CursorManager.h"

#include <cmath>

#include "app/tools/cursor/gPressureShaping.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gChunks.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"

namespace {

// Rotations below are kept in turns (0..1) and scaled by this into radians.
constexpr float kTwoPi = 6.2831855f;
// The spray tools' tilt property: the more of it, the flatter the shown spray.
constexpr uint32_t kPropertySprayTilt = 0xB2D05EA6;

// The outline shapes, by the tool they stand for.
enum eOutlineShape : int32_t { kShapeNone, kShapeEllipse, kShapeRing, kShapeKnife, kShapeSpray, kShapeRoller };

eOutlineShape ShapeOf(int32_t toolId)
{
    switch (toolId) {
    case kToolOilPaint:
        return kShapeEllipse;
    case kToolCrayon:
    case kToolChalk:
    case kToolPen:
    case kToolEraser:
    case kToolTube:
        return kShapeRing;
    case kToolPaletteKnife:
        return kShapeKnife;
    case kToolGlitter:
    case kToolAirbrush:
        return kShapeSpray;
    case kToolRoller:
        return kShapeRoller;
    default:
        return kShapeNone;
    }
}

// A NaN v fails both tests and comes back unchanged.
float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

} // namespace

int32_t CTZ2CursorManager::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    (void)sender;
    switch (message) {
    case kMsgCanvasCreated:
        // Until this message arrives, ChooseCursor leaves every query as it is and UpdateOutline
        // answers 2.
        mCanvas = gMessagePointer<CCursorCanvas>(value);
        return 0;
    case kMsgQueryCursor:
        if (CCursorQuery* query = gMessagePointer<CCursorQuery>(value)) ChooseCursor(query);
        return 0;
    case kMsgPlainPointer:
    case kMsgAlternatePointer: {
        int32_t* flag = gMessagePointer<int32_t>(value);
        if (!flag) return 0;
        // The same message both sets and reads the flag: a command stores *flag, anything else
        // writes the current value back into *flag.
        int32_t& field = message == kMsgPlainPointer ? mPlainPointer : mAlternatePointer;
        if (isCommand) field = *flag;
        else *flag = field;
        return 0;
    }
    default:
        return 0;
    }
}

int32_t CTZ2CursorManager::SavePreferences(gCStream* stream) const
{
    if (int32_t rc = gWriteChunkInt(stream, kChunkPlainPointer, mPlainPointer)) return rc;
    return gWriteChunkInt(stream, kChunkAlternatePointer, mAlternatePointer);
}

int32_t CTZ2CursorManager::LoadPreference(gCChunk& chunk)
{
    // Chunks of other types are not this manager's and pass with 0, so the loader can offer it
    // every chunk.
    if (chunk.type != kChunkPlainPointer && chunk.type != kChunkAlternatePointer) return 0;
    // The flag is an int32; a shorter chunk is damaged (a memory stream would read it short).
    if (chunk.size < 4) return kResultInvalidFile;
    int32_t flag = 0;
    if (int32_t rc = chunk.Payload().ReadInt32(&flag)) return rc;
    // The value is stored as it stands; only zero versus non-zero matters elsewhere.
    if (chunk.type == kChunkPlainPointer) SetPlainPointer(flag);
    else SetAlternatePointer(flag);
    return 0;
}

CToolBase* CTZ2CursorManager::ActiveTool(CToolBase* current) const
{
    // The eraser tool is used only when both canvas and host exist. GetEraserTool may still give
    // null, which callers treat as no tool.
    if (mCanvas && mHost && mHost->IsEraserInUse()) return mCanvas->GetEraserTool();
    return current;
}

void CTZ2CursorManager::ChooseCursor(CCursorQuery* query) const
{
    // Only queries about this canvas's own view are answered; any other query keeps what earlier
    // handlers set.
    if (!mCanvas || !query->view || query->view != mCanvas->GetView()) return;
    if (mHost && (mHost->IsCaptureHeldElsewhere(query->view) || mHost->IsInterfaceHidden())) {
        // An outline cannot be shown over a captured or hidden interface, so it becomes the
        // pointer; any other choice stands.
        if (query->cursor == kCursorOutline) query->cursor = kCursorPointer;
        return;
    }
    const bool down = Down();
    const bool second = mHost && mHost->IsSecondaryButtonDown();
    const bool alt = mHost && mHost->IsAltDown();
    const int32_t pointer = mAlternatePointer ? kCursorAlternate : kCursorPointer;
    // With the plain-pointer preference, even painting tools start from the pointer (or cursor 41
    // with the alternate preference) instead of the outline.
    int32_t c = mPlainPointer ? pointer : kCursorOutline;
    if (CToolBase* tool = ActiveTool(mCanvas->GetCurrentTool())) {
        switch (tool->GetToolId()) {
        case kToolPencil:
        case kToolSampler:
            c = pointer;
            break;
        case kToolMove:
            c = down || second ? kCursorHidden : kCursorMove;
            break;
        case kToolRotate:
            c = kCursorRotate;
            break;
        case kToolZoom:
            c = kCursorZoom;
            break;
        case kToolGlitter:
        case kToolAirbrush:
            // Spray tools keep the outline while hovering and show the pointer while spraying.
            if (down) c = pointer;
            break;
        default:
            break;
        }
    }
    // Modifiers override the tool: Alt gives the pointer, and Alt with the secondary button gives
    // rotate. The secondary button alone hides the cursor; for example, the pencil with the
    // secondary button down gives 0.
    if (alt) c = second ? kCursorRotate : pointer;
    query->cursor = second && !alt ? kCursorHidden : c;
}

void CTZ2CursorManager::UpdateCursor(CCursorView* view, const gCPenSample* sample, int32_t flush)
{
    if (!mHost) return;
    if (!view) {
        // When the pen leaves the canvas, a shown outline is erased with refresh set and flushed
        // at once.
        if (mLastCursor == kCursorOutline) {
            mOutline.refresh = 1;
            if (UpdateOutline(sample, 1) == 2) mButtonWasDown = 0;
        }
        mLastCursor = kCursorNone;
        if (mHost->IsWidgetCursorShown()) mHost->HideWidgetCursor();
        if (!mHost->IsSystemCursorShown()) mHost->ShowSystemCursor();
        return;
    }
    mHost->UpdateWidgetCursor();
    // Other handlers of the backdrop (the stencil manager, the tracing-image controls) see the query too.
    CCursorQuery query{view, kCursorNone};
    (void)QueryBackdrop(kMsgQueryCursor, this, gMessageValue(&query));
    // Stays kCursorNone when no handler answered, for example for another view or before the
    // canvas exists.
    int32_t id = query.cursor;

    // Switching away from the outline erases it first, while mOutline still describes what is on
    // screen.
    if (mLastCursor == kCursorOutline && id != kCursorOutline) {
        mOutline.refresh = 1;
        (void)UpdateOutline(sample, flush);
        mOutline.toolId = id; // names no shape, so a repaint draws nothing
    }
    if (id == kCursorNone) {
        if (mLastCursor != kCursorNone) mHost->ClearCursor();
        mLastCursor = kCursorNone;
        mButtonWasDown = 0;
        return;
    }
    if (id == kCursorOutline) {
        mOutline.refresh = 0;
        // Answer 2 means no outline can be shown (no tool, a radius under 8 view pixels, or the
        // plain pointer). The old outline is then erased and the pointer is used instead.
        if (UpdateOutline(sample, flush) != 2) {
            if (mLastCursor != kCursorOutline) {
                mHost->HideWidgetCursor();
                mHost->HideSystemCursor();
                if (mHost->IsAnyCursorShown()) mHost->HideCursor();
            }
            mLastCursor = kCursorOutline;
            return;
        }
        if (mLastCursor == kCursorOutline) {
            mOutline.refresh = 1;
            (void)UpdateOutline(sample, 0);
        }
        mButtonWasDown = 0;
        id = mAlternatePointer ? kCursorAlternate : kCursorPointer;
    }
    if (id == kCursorHidden) {
        mHost->HideCursor();
        mLastCursor = kCursorHidden;
        return;
    }
    // An outline painted by the last repaint is still on screen even though another cursor was
    // chosen, so a refresh pass erases it.
    if (mOutlineDrawn) {
        mOutline.refresh = 1;
        (void)UpdateOutline(sample, 0);
    }
    if (id != mLastCursor) {
        mLastCursor = id;
        mHost->SelectCursorById(id);
        mHost->ShowCursor();
    }
}

bool CTZ2CursorManager::ComputeOutline(const gCPenSample* sample, int32_t down, CCursorState* next) const
{
    CToolBase* tool = mCanvas->GetCurrentTool();
    if (!tool) return false;
    next->pen = sample ? *sample : tool->GetPenSample();
    // The direction is read from the current tool before ActiveTool may swap in the eraser tool.
    const gCFPoint dir = tool->GetStrokeDirection();
    tool = ActiveTool(tool);
    if (!tool) return false;
    const int32_t id = tool->GetToolId();

    // The shared pressure shaping is set from the active tool before the response is taken.
    gPressureShaping = Clamp(tool->GetPressureAmount(), 0.0f, 1.0f);
    const float p = GetPressureResponse();
    float f = 0.0f;
    // For oil, p = 0.25 gives 0.4, p = 0.5 gives 0.75 and p = 1 gives 1. For other tools, p = 0.25
    // gives 0.525, and from p = 0.5 up the value is at least 1, so after clamping the outline is
    // full size.
    if (id == kToolOilPaint) f = p < 0.5f ? 1.4f * p + 0.05f : std::fmin(1.0f, (2.0f * p - 1.0f) * 0.25f + 0.75f);
    else f = p < 0.5f ? 1.9f * p + 0.05f : std::fmin(1.224f, (2.0f * p - 1.0f) * 2.74f + 1.0f);
    f = Clamp(f, 0.0f, 1.0f);

    CToolCanvas* canvas = mCanvas->GetToolCanvas();
    if (!canvas) return false;
    const float zoom = canvas->GetZoom();
    float radius = 0.0f;
    // The radius is half the actual size times the zoom, in view pixels; for example, size 40 at
    // zoom 0.5 gives 10.
    if (id == kToolOilPaint && (!down || tool->GetStrokeLength() <= 1.0f)) {
        // Between strokes the oil outline shows the size of a long stroke.
        const float length = tool->GetStrokeLength();
        tool->SetStrokeLength(10000.0f);
        radius = tool->GetActualSize(f) * zoom / 2.0f;
        tool->SetStrokeLength(length);
    } else {
        radius = tool->GetActualSize(f) * zoom / 2.0f;
    }

    gCFPoint at{next->pen.x, next->pen.y};
    canvas->CanvasToView(&at);
    next->pen.x = at.x;
    next->pen.y = at.y;

    float tilt = next->pen.tilt;
    float rot = next->pen.rotation;
    // During a roller, knife or oil stroke the pen counts as upright, so the shape follows the
    // stroke and not the pen's rotation.
    if ((id == kToolRoller || id == kToolPaletteKnife || id == kToolOilPaint) && down && tool->GetStrokeLength() > 0.0f)
        tilt = 1.0f;
    if (tilt > 0.95f) {
        // An upright pen has no rotation of its own: the shape follows the stroke.
        rot = std::atan2(dir.y, dir.x) / kTwoPi + 0.75f;
        // atan2 / 2 pi lies in (-0.5, 0.5], and adding 0.75 gives (0.25, 1.25]. The wrap then
        // brings it into (0, 1]: direction (1, 0) gives 0.75, and (-1, 0) gives 1.25, which wraps
        // to 0.25.
        if (rot > 1.0f) rot -= 1.0f;
    }
    if (id == kToolAirbrush || id == kToolGlitter) {
        // Only spray tools store a changed tilt, capped by the tilt property; for example, a
        // property of 0.8 caps it at 0.5.
        next->pen.tilt = std::fmin(tilt, 1.0f - tool->GetProperty(kPropertySprayTilt) / 1.6f);
        if (tilt > 0.95f) rot += tool->GetReverseHead() ? 0.75f : 0.25f;
    }
    // The canvas rotation is subtracted in the same turns before scaling, and the result lies in
    // [0, 2 pi). For example, rot 0.75 with no canvas rotation gives about 4.71.
    float angle = std::fmod((1.5f - rot - canvas->GetRotation()) * kTwoPi, kTwoPi);
    if (angle < 0.0f) angle += kTwoPi;

    next->toolId = id;
    next->buttonDown = down;
    next->angle = angle;
    next->zoom = zoom;
    next->radius = radius;
    next->radius2 = radius * tool->GetDabScale();
    return true;
}

int32_t CTZ2CursorManager::UpdateOutline(const gCPenSample* sample, int32_t flush)
{
    if (!mCanvas || !mCanvas->GetView()) return 2;
    // With the plain pointer, only a refresh (erasing the old outline) is still carried out.
    if (mPlainPointer && !mOutline.refresh) return 2;
    const int32_t down = Down() ? 1 : 0;
    const CCursorState old = mOutline;
    CCursorState next = mOutline;
    // Pass 0 invalidates the shape still held in mOutline, which is the old one. Pass 1 stores
    // next and invalidates it. With nothing on screen (toolId -1), the erase pass is skipped.
    for (int32_t pass = old.toolId == -1 ? 1 : 0; pass < 2; ++pass) {
        if (!ComputeOutline(sample, down, &next)) {
            mOutline.toolId = -1;
            return 2;
        }
        // Outlines under 8 view pixels are not shown. Without refresh, the old state stays and 2
        // is returned; with refresh, the old shape is still erased and a shapeless state is
        // stored.
        if (next.radius < 8.0f) {
            next.toolId = -1;
            if (!mOutline.refresh) return 2;
        }
        if (pass == 1) mOutline = next;
        // Nothing is invalidated unless the state differs bitwise from the old one or a refresh is
        // pending, so an unchanged pen causes no repaint.
        if (!next.SameBits(old) || mOutline.refresh) InvalidateShape(pass, down);
    }
    if (flush) mCanvas->GetView()->Flush();
    // This is set only after both passes, so InvalidateShape sees the button state the old outline
    // was drawn with.
    mButtonWasDown = down;
    mOutline.refresh = 0;
    return 0;
}

void CTZ2CursorManager::InvalidateShape(int32_t pass, int32_t down)
{
    // Knife with the button up throughout: ring and short blade. On press, pass 0 covers the ring
    // and full blade and pass 1 the full blade. On release, both passes cover the ring and both
    // blades.
    const bool was = mButtonWasDown != 0;
    const bool first = pass == 0;
    switch (ShapeOf(mOutline.toolId)) {
    case kShapeEllipse:
        InvalidateEllipse();
        break;
    case kShapeRing:
        InvalidateRing();
        break;
    case kShapeKnife:
        if (!was || !down) {
            if (!down || first) InvalidateRing();
            if (!down && was) InvalidateBlade(1.0f);
            InvalidateBlade(down ? 1.0f : 0.6f);
        } else {
            InvalidateBlade(1.0f);
        }
        break;
    case kShapeSpray:
        InvalidateSprayShape();
        break;
    case kShapeRoller:
        // The rectangle shows while the button is down, the ring and short blade while it is up; the
        // erasing pass also covers what the previous button state showed.
        if (down && !was && first) {
            InvalidateRing();
            InvalidateBlade(0.6f);
        }
        if (!down && was && first) InvalidateRollerRect();
        if (down) InvalidateRollerRect();
        else {
            InvalidateRing();
            InvalidateBlade(0.6f);
        }
        break;
    default:
        break;
    }
}

void CTZ2CursorManager::DrawToolOutline(CImageBase* target, const gCRect* dirty)
{
    // Reset on every call so that UpdateCursor knows whether the last repaint left an outline on
    // screen.
    mOutlineDrawn = 0;
    // A toolId below 1 covers both no outline and a cursor id stored by UpdateCursor.
    if (!mCanvas || mCanvas->InteractiveZoom() || mPlainPointer || mOutline.toolId < 1 || mOutline.refresh) return;
    switch (ShapeOf(mOutline.toolId)) {
    case kShapeEllipse:
        PaintEllipse(target, dirty);
        break;
    case kShapeRing:
        PaintRing(target, dirty);
        break;
    case kShapeKnife:
        if (!mOutline.buttonDown) PaintRing(target, dirty);
        // Uses the shape points stored by the last invalidation of this shape.
        PaintSegment(target, dirty, mShapePoints[0], mShapePoints[1]);
        break;
    case kShapeSpray:
        PaintSprayShape(target, dirty);
        break;
    case kShapeRoller:
        if (mOutline.buttonDown) PaintRollerRect(target, dirty);
        else {
            PaintRing(target, dirty);
            PaintSegment(target, dirty, mShapePoints[0], mShapePoints[1]);
        }
        break;
    default:
        return;
    }
    mOutlineDrawn = 1;
}
