/*
 * Implements a stencil widget laid over the canvas, which is either a ruler or an 8-bit image
 * mask, with a mode that sets its tint and opacity level. Setters clamp position, pivot offset,
 * scale and rotation, mark the stencil dirty and optionally call UpdateGeometry. Scale and
 * rotation can keep the pivot point fixed by moving position and pivotOffset together. Visibility
 * runs through two tweens: fade for the stencil and handleFade for its pivot handle, which
 * OnHeartbeat turns into shown state and opacity. Dragging the handle sends an undo record before
 * the first move, then pins the pivot to the handle.
 */
#include "app/ui/stencils/CFrisketWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/widgets/core/gWhileButtonHeld.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "framework/core/gCString.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Every stencil takes the next number; the undo history finds stencils by it.
int32_t gSerialCounter = 0;

// A mode's tint colour and opacity level. kModeLooks is indexed by mode 0 to 2 in ApplyModeLook,
// and the constructor takes mode 0's look.
struct ModeLook {
    uint32_t tint;
    int32_t level;
};
constexpr ModeLook kModeLooks[3] = {{0xFFFF0909u, 180}, {0xFFFFFFFFu, 200}, {0xFF4CADFFu, 180}};

// The tools that turn a press on a stencil into a move, a turn or a resize.
constexpr int32_t kMoveTool = 4910;
constexpr int32_t kRotateTool = 4911;
constexpr int32_t kZoomTool = 4912;
constexpr int32_t kSpaceKey = 0x20;
// The pointers of the pointer list (widget resources) for the cursor answers.
constexpr int32_t kPointerMove = 36;
constexpr int32_t kPointerRotate = 37;
constexpr int32_t kPointerScale = 38;
constexpr int32_t kPointerStretch = 39;

// A tween's value as an opacity: rounded to nearest and kept to 0..255.
int32_t FadeOpacity(CTimeStep& tween)
{
    // A running tween gives its running value; a stopped one gives its current value.
    const float v = tween.IsRunning() ? tween.GetValue() : tween.GetCurrentValue();
    const float r = std::nearbyint(v);
    // The negated test also sends NaN to 0. For example, 254.6 rounds to 255 and -3 gives 0.
    if (!(r > 0.0f)) return 0;
    return r >= 255.0f ? 255 : int32_t(r);
}

// Runs a tween again from `from` to `to` over duration milliseconds in steps of interval
// milliseconds, its clock started now.
void RestartTween(CTimeStep& tween, float from, float to, float duration, float interval)
{
    // The step per interval is spread evenly. From 800 to 0 over 3500 ms at 40 ms gives -800 * 40
    // / 3500, about -9.14 per step. A duration of 0 gives step 0.
    const float step = duration != 0.0f ? (to - from) * interval / duration : 0.0f;
    tween = CTimeStep(from, to, interval, step, 1);
}

// Stops a tween where it stands.
void StopTween(CTimeStep& tween)
{
    // The tween is replaced by one whose start and target are both the current value, with
    // interval and step 0.
    const float at = tween.GetCurrentValue();
    tween = CTimeStep(at, at, 0.0f, 0.0f, 0);
}

} // namespace

CFrisketWidget::CFrisketWidget()
{
    images.SetGrowBy(-1);
    colour = kModeLooks[0].tint;
    opacity = kModeLooks[0].level;
    // Serials are handed out in order of construction, so the first stencil gets 0.
    serial = gSerialCounter++;
}

CFrisketWidget::~CFrisketWidget()
{
    // The stencil owns its images and deletes them here.
    for (int32_t i = 0; i < images.Count(); ++i) delete images[i];
    images.Release();
    // The owner hides the stencil, refreshes the masks under it and unlists it.
    if (COwner* owner = manager) (void)owner->RemoveStencil(this);
}

// Answers the serial the next stencil will take, without taking it.
int32_t CFrisketWidget::NextSerial() { return gSerialCounter; }

// ---- Setters ----

int32_t CFrisketWidget::SetKind(int32_t newKind)
{
    // The image kind is set only by SetImage, which also supplies the image.
    if (newKind == kKindImage || newKind == kKindNone) return kResultBadParameter;
    kind = newKind;
    return kResultSuccess;
}

int32_t CFrisketWidget::SetImage(CImageBase* source)
{
    if (!source || !source->pixels || source->width <= 0 || source->height <= 0) return kResultBadParameter;
    if (source->width > kMaxImageSide || source->height > kMaxImageSide) return kResultBadParameter;
    // An 8-bit source is used as it is; any other source is converted into a new CImage8.
    CImage8* grey = dynamic_cast<CImage8*>(source);
    if (!grey) {
        // Any other depth becomes its 8-bit coverage.
        grey = new CImage8(source->width, source->height);
        if (!grey || !grey->pixels) {
            delete grey;
            return kResultNoMemory;
        }
        if (int32_t rc = CopyToGrey(source, grey)) {
            delete grey;
            return rc;
        }
    }
    // Room for the source and the picture cache first, so that a failure leaves everything as it was.
    if (images.SetCount(std::max(images.Count(), 2)) != kResultSuccess) {
        if (grey != source) delete grey;
        return kResultNoMemory;
    }
    for (int32_t i = 0; i < images.Count(); ++i) {
        delete images[i];
        images[i] = nullptr;
    }
    (void)images.SetCount(2);
    images[0] = grey;
    // Once this succeeds the stencil owns the source: it is kept as image 0, or deleted once its
    // grey copy has taken its place.
    if (grey != source) delete source;
    // Image 1, the cache the picture is drawn from, is made by the next update.
    cacheScale = 0.0f;
    kind = kKindImage;
    // The mask bounds cover the whole source image; LowestScale uses them.
    maskBounds = {0, 0, grey->width, grey->height};
    dirty = 1;
    return kResultSuccess;
}

int32_t CFrisketWidget::CopyToGrey(CImageBase* source, CImage8* out)
{
    CImNav from(source, nullptr);
    CImNav8 to(out, nullptr);
    if (!from.pixels || !to.pixels) return kResultNoMemory;
    // Sources with 4 bytes per pixel are turned from ARGB into grey. Other depths are copied as
    // they are.
    if (from.bytesPerPixel == 4) return gARGBNavToGrey(&to, &from);
    return gCopyNav(&to, &from);
}

void CFrisketWidget::ApplyModeLook(int32_t newMode)
{
    // A mode outside 0 to 2 leaves the look unchanged, although SetMode still stores the new mode.
    if (newMode < 0 || newMode > 2) return;
    colour = kModeLooks[newMode].tint;
    level = kModeLooks[newMode].level;
    opacity = level;
}

int32_t CFrisketWidget::SetMode(int32_t newMode, int32_t flush)
{
    int32_t rc = kResultSuccess;
    // Setting the same mode again only flushes, when asked.
    if (newMode != mode) {
        dirty = 1;
        mode = newMode;
        ApplyModeLook(newMode);
        rc = UpdateGeometry(0);
    }
    if (flush) Flush();
    return rc;
}

int32_t CFrisketWidget::SetRulerLength(float length, int32_t update)
{
    // A non-finite length keeps the current one. Others are clamped, so -5 becomes 0.
    if (std::isfinite(length)) length = std::clamp(length, 0.0f, kMaxRulerLength);
    else length = rulerLength;
    if (length != rulerLength) {
        dirty = 1;
        rulerLength = length;
    }
    return update ? UpdateGeometry(1) : kResultSuccess;
}

namespace {

// A point within the offset range; false (nothing stored) for one that is not finite.
bool KeepOffset(const gCFPoint* point, gCFPoint* out)
{
    // Null or non-finite points answer false and leave *out unchanged. Finite ones are clamped to
    // plus or minus kMaxOffset on each axis.
    if (!point || !std::isfinite(point->x) || !std::isfinite(point->y)) return false;
    *out = {std::clamp(point->x, -CFrisketWidget::kMaxOffset, CFrisketWidget::kMaxOffset),
            std::clamp(point->y, -CFrisketWidget::kMaxOffset, CFrisketWidget::kMaxOffset)};
    return true;
}

} // namespace

int32_t CFrisketWidget::SetPosition(const gCFPoint* point, int32_t update)
{
    (void)KeepOffset(point, &position);
    return update ? UpdateGeometry(1) : kResultSuccess;
}

int32_t CFrisketWidget::SetPivotOffset(const gCFPoint* offset, int32_t update)
{
    (void)KeepOffset(offset, &pivotOffset);
    return update ? UpdateGeometry(1) : kResultSuccess;
}

float CFrisketWidget::LowestScale(const gCRect& bounds)
{
    // The largest side must be at least 20 pixels: bounds of 400 x 100 give 20 / 400 = 0.05. Empty
    // bounds give 0.001.
    const int32_t m = std::max(bounds.right - bounds.left, bounds.bottom - bounds.top);
    return m > 0 ? 20.0f / float(m) : 0.001f;
}

float CFrisketWidget::WrapRotation(float turns)
{
    if (!std::isfinite(turns)) return 0.0f;
    // Only the fraction of a turn is kept: 2.25 becomes 0.25, and -0.25 becomes 0.75.
    float f = turns - std::trunc(turns);
    if (f < 0.0f) f += 1.0f;
    // A tiny negative part rounds up to a whole turn in single precision.
    if (!(f < 1.0f)) f = 0.0f;
    return f;
}

int32_t CFrisketWidget::SetScale(float s, int32_t keepPivot, int32_t update)
{
    // A non-finite scale keeps the current one. Others are clamped between LowestScale and
    // kMaxScale.
    const float wanted = std::isfinite(s) ? std::clamp(s, LowestScale(maskBounds), kMaxScale) : scale;
    if (wanted != scale) {
        dirty = 1;
        // The pivot point is kept in place. With position (100,100), offset (50,0) and scale going
        // from 1 to 2, the offset becomes (100,0) and the position (50,100). The pivot stays at x
        // 150 unless a clamp moves it.
        if (keepPivot) {
            const gCFPoint pivot = position + pivotOffset;
            const gCFPoint offset = pivotOffset * (wanted / scale);
            (void)KeepOffset(&offset, &pivotOffset);
            const gCFPoint at = pivot - pivotOffset;
            (void)KeepOffset(&at, &position);
        }
        scale = wanted;
    }
    return update ? UpdateGeometry(1) : kResultSuccess;
}

int32_t CFrisketWidget::SetRotation(float turns, int32_t keepPivot, int32_t update)
{
    if (!std::isfinite(turns)) return update ? UpdateGeometry(1) : kResultSuccess;
    const float f = WrapRotation(turns);
    if (f != rotation) {
        dirty = 1;
        CanvasView view;
        // The pivot is kept only while a canvas view is available. Both position and offset are
        // turned by the change in angle about the pivot; a change of 0.25 turns is pi/2 radians.
        if (keepPivot && CanvasNow(&view)) {
            const gCFPoint pivot = position + pivotOffset;
            const float a = (f - rotation) * kTwoPi;
            const gCFPoint at = pivot + RotatePoint(position - pivot, a);
            (void)KeepOffset(&at, &position);
            const gCFPoint offset = RotatePoint(pivotOffset, a);
            (void)KeepOffset(&offset, &pivotOffset);
        }
        rotation = f;
    }
    return update ? UpdateGeometry(1) : kResultSuccess;
}

int32_t CFrisketWidget::SetSuspended(int32_t value, int32_t flush)
{
    suspended = value;
    int32_t rc = kResultSuccess;
    // Resuming with a redraw pending marks the stencil dirty and updates its geometry.
    if (value == 0 && redrawPending) {
        dirty = 1;
        rc = UpdateGeometry(0);
    }
    if (flush) Flush();
    return rc;
}

// The unit is clamped to 0 to 4.
void CFrisketWidget::SetSecondEdgeUnit(int32_t unit) { secondEdgeUnit = std::clamp(unit, 0, 4); }

// ---- Queries ----

gCFPoint* CFrisketWidget::GetPosition(gCFPoint* out) const
{
    if (out) *out = position;
    return out;
}

gCFPoint* CFrisketWidget::GetSize(gCFPoint* out) const
{
    // Answers pivotOffset, not a width and height.
    if (out) *out = pivotOffset;
    return out;
}

CImage8* CFrisketWidget::GetSourceImage() const
{
    // Answers image 0 as an 8-bit image; null when there are no images or image 0 is of another
    // type.
    return images.Count() > 0 ? dynamic_cast<CImage8*>(images.GetAt(0)) : nullptr;
}

bool CFrisketWidget::CanvasNow(CanvasView* out) const
{
    if (!manager || !out) return false;
    if (!manager->GetCanvasView(out)) return false;
    // A view counts only with positive width, height and zoom.
    return out->width > 0 && out->height > 0 && out->zoom > 0.0f;
}

gCFPoint CFrisketWidget::RotatePoint(gCFPoint p, float angle)
{
    // Rotates about the origin; a positive angle turns the x axis toward the y axis.
    const float c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

void CFrisketWidget::ClearGlyphCache()
{
    // The glyph cache is shared by all stencils. Only glyphs marked kResourceOwned are deleted
    // here, then the list is emptied.
    for (int32_t i = 0; i < gRulerGlyphCache.Count(); ++i) {
        CImageBase* glyph = gRulerGlyphCache[i];
        if (glyph && glyph->GetShared() == kResourceOwned) delete glyph;
    }
    gRulerGlyphCache.Release();
}

void CFrisketWidget::RemoveFromParent(int32_t flush)
{
    CWidget* host = parent;
    if (!host) return;
    // The handle is deleted first, while this widget is still alive to clear its pointer.
    if (pivotHandle) {
        CWidget* handle = pivotHandle;
        pivotHandle = nullptr;
        (void)host->DeleteChild(handle, 0);
    }
    // Destroys this widget: nothing of it may be touched afterwards.
    (void)host->DeleteChild(this, 0);
    if (flush) host->Flush();
}

// ---- Visibility, fades, pivot handle ----

void CFrisketWidget::StartAnimation() { RestartTween(handleFade, 800.0f, 0.0f, 3500.0f, 40.0f); }

// The visible state is normalised to 0 or 1. Masks are rebuilt only when that state changes and a
// manager exists: the canvas mask for a stencil that masks paint, the view mask for one that
// guides strokes.
void CFrisketWidget::SetShown(int32_t value, int32_t animate, int32_t flush)
{
    const int32_t wanted = value ? 1 : 0;
    if (wanted != shown && manager) {
        CWidget::SetShown(wanted, 0);
        if (MasksPaint()) {
            gCRect bounds;
            (void)manager->RebuildCanvasMask(*GetCanvasBounds(&bounds), bounds);
        }
        if (GuidesStrokes()) (void)manager->RebuildViewMask(frameRect, frameRect);
    }
    // Showing restarts the fades. Hiding puts the handle's fade at 0 and hides the handle at once.
    if (wanted) {
        ResetAnimation(animate);
    } else if (pivotHandle) {
        handleFade.JumpTo(0.0f);
        pivotHandle->SetShown(0, 0);
    }
    (void)SendToBackdrop(kMsgStencilShownChanged, this, gMessageValue(this));
    if (flush) Flush();
}

void CFrisketWidget::ResetAnimation(int32_t animate)
{
    // With animation, the fade runs from 512 to level over 1000 ms. Since FadeOpacity caps at 255,
    // the stencil shows fully opaque until the value drops below 255. Without animation the fade
    // sits at level at once.
    BringToFront(0);
    if (pivotHandle) pivotHandle->BringToFront(0);
    if (animate) {
        StartAnimation();
        RestartTween(fade, 512.0f, float(level), 1000.0f, 40.0f);
    } else {
        RestartTween(fade, float(level), float(level), 1.0f, 0.0f);
        fade.JumpTo(float(level));
    }
}

void CFrisketWidget::ShowPivotHandle(int32_t value, int32_t flush)
{
    if (parent && pivotHandle) pivotHandle->SetShown(value, 0);
    if (flush) Flush();
}

void CFrisketWidget::SetPivotHandle(CImWidget* handle)
{
    pivotHandle = handle;
    // Presses on the handle go to OnPivotHandleDown, with this stencil as the user value.
    if (handle) handle->SetLButtonDownHandler(&CFrisketWidget::OnPivotHandleDown,
                                              gMessageValue(this));
    StartAnimation();
}

// StartAnimation runs handleFade from 800 to 0 over 3500 ms. Capped at 255, the handle stays
// opaque for about 2384 ms, (800 - 255) / 800 * 3500, then fades out over about 1116 ms.
int32_t CFrisketWidget::HandleFadeValue() { return FadeOpacity(handleFade); }

int32_t CFrisketWidget::FadeValue() { return FadeOpacity(fade); }

int32_t CFrisketWidget::OnHeartbeat()
{
    if (pivotHandle) {
        auto* root = dynamic_cast<CBackdrop*>(GetRoot());
        // Hovering the handle restarts its fade on every heartbeat, so it stays opaque while the
        // pointer is over it.
        if (root && root->GetRolloverWidget() == pivotHandle) StartAnimation();
        const int32_t v = HandleFadeValue();
        if (v > 0 && !pivotHandle->IsShown()) pivotHandle->SetShown(1, 0);
        if (v == 0 && pivotHandle->IsShown()) pivotHandle->SetShown(0, 0);
        if (v != pivotHandle->GetOpacity()) pivotHandle->SetOpacity(v, 1);
    }
    const int32_t v = FadeValue();
    // The base SetShown is used here, so a fade neither rebuilds masks nor notifies the backdrop
    // as this class's SetShown does.
    if (v > 0 && !shown) CWidget::SetShown(1, 0);
    if (v == 0 && shown) CWidget::SetShown(0, 0);
    if (v != opacity) SetOpacity(v, 1);
    return kResultSuccess;
}

int32_t CFrisketWidget::OnPivotHandleDown(int64_t user, CWidget* handle, CWidget** handledBy, const gCPoint* local)
{
    auto* stencil = gMessagePointer<CFrisketWidget>(user);
    // Presses with no stencil, no manager or no handle are ignored.
    if (!stencil || !stencil->manager || !handle) return kResultSuccess;
    CAppBase* app = CAppBase::Get();
    gCCursorGuard hidden;
    if (handledBy) *handledBy = handle;
    // The handle follows the pointer from where the button went down to where it came up.
    const gCPoint press = gPressOnScreen(handle, local);
    handle->dragAnchor = press;
    const gCPoint start = handle->GetPosition();

    stencil->BringToFront(0);
    handle->BringToFront(0);
    handle->SetOpacity(255, 1);
    stencil->StartAnimation();
    // The fade is frozen so the handle stays at 255 during the drag.
    StopTween(stencil->handleFade);

    bool moved = false;
    gCPoint last = start;
    const CHeldLoop loop{
        .backdrop = dynamic_cast<CBackdrop*>(handle->GetRoot()), .capture = handle, .stopOnTickFailure = true};
    (void)gFollowHeldPointer(loop, press, [&](gCPoint cursor, gCPoint) {
        gCPoint delta = cursor - press;
        // With Shift down the drag is held to one axis: a delta of (5,-8) becomes (0,-8).
        if (app && app->IsShiftDown()) {
            // Only the larger movement counts; a tie keeps the vertical one.
            if (std::abs(delta.x) <= std::abs(delta.y)) delta.x = 0;
            else delta.y = 0;
        }
        const gCPoint to = start + delta;
        // Positions that did not change are not applied again.
        if (to.x == last.x && to.y == last.y) return true;
        // The undo record is sent once, just before the first real move, so a click without
        // movement records nothing.
        if (!moved) {
            moved = true;
            (void)stencil->SendToBackbone(kMsgRecordStencils, stencil, gMessageValue(static_cast<CUndoStencil*>(stencil)));
        }
        last = to;
        (void)handle->SetPositionPoint(to, 1);
        return true;
    });
    // After release the handle's fade starts again and the pivot is taken from the handle's new
    // place.
    stencil->StartAnimation();
    stencil->PinPivotToHandle();
    return kResultSuccess;
}

void CFrisketWidget::PinPivotToHandle()
{
    CanvasView view;
    if (!pivotHandle || !CanvasNow(&view)) return;
    const gCPoint topLeft = pivotHandle->GetPosition();
    // The pin point is kPivotPin inside the handle. It is turned into canvas space, and position
    // and half the view size are subtracted to give the offset.
    const gCFPoint pin{float(topLeft.x + kPivotPin.x), float(topLeft.y + kPivotPin.y)};
    const gCFPoint centre{float(view.width) / 2.0f, float(view.height) / 2.0f};
    pivotOffset = manager->ViewToCanvas(pin) - position - centre;
}

// ---- Messages ----

int32_t CFrisketWidget::CursorAnswer()
{
    // tool[0] stays 0 when the backbone leaves the query unanswered.
    int32_t tool[2] = {0, 0};
    (void)QueryBackbone(kMsgGetToolId, this, gMessageValue(tool));
    CAppBase* app = CAppBase::Get();
    // On a ruler, being over one of its ends wins over every other answer.
    if (kind == kKindRuler && app) {
        gCPoint at{};
        app->GetCursorPosition(&at);
        ScreenToLocalPoint(at);
        if (RulerEndAt(&at) != kEndNone) return kCursorResize;
    }
    const bool space = app && app->IsKeyDown(kSpaceKey);
    const bool control = app && app->IsControlDown();
    const bool alt = app && app->IsAltDown();
    // Keys and tools are checked in this order: move, then rotate, then scale. Control and Alt
    // down together therefore answer rotate.
    if (space || tool[0] == kMoveTool) return kCursorMove;
    if (control || tool[0] == kRotateTool) return kCursorRotate;
    if (alt || tool[0] == kZoomTool) return kCursorScale;
    return kCursorTool;
}

// Maps each cursor answer to its pointer resource. Any other answer, kCursorTool included, gives
// 0.
int32_t CFrisketWidget::PointerForCursorAnswer(int32_t answer)
{
    switch (answer) {
    case kCursorMove: return kPointerMove;
    case kCursorRotate: return kPointerRotate;
    case kCursorScale: return kPointerScale;
    case kCursorResize: return kPointerStretch;
    default: return 0;
    }
}

int32_t CFrisketWidget::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgQueryCursor: {
        // Cursor queries about other widgets are ignored.
        if (sender != this) return kResultSuccess;
        const int32_t answer = CursorAnswer();
        if (auto* out = gMessagePointer<int32_t>(value)) *out = answer;
        // Any answer other than the plain tool restarts the handle's fade.
        if (answer != kCursorTool) StartAnimation();
        return kResultSuccess;
    }
    case kMsgPopupItemChosen:
        return OnPopupChosen(sender, value);
    case kMsgPromptTextEntered: {
        const gCString* text = gMessagePointer<const gCString>(value);
        // The typed degrees are clamped to 0 to 360 and turned into turns. "90" gives 0.25, "400"
        // gives 1.0, and no text gives 0.
        const int32_t n = std::clamp(text ? text->ToIntSaturated() : 0, 0, 360);
        RotationRecord record{this, float(n) / 360.0f};
        (void)SendToBackdrop(kMsgStencilRotation, this, gMessageValue(&record));
        return kResultSuccess;
    }
    case kMsgUnit:
        if (!isCommand) return kResultSuccess;
        if (const auto* unit = gMessagePointer<const int32_t>(value)) {
            // Units 0 and 1 both set secondEdgeUnit to 1, while 2 and 3 are kept as they are;
            // other units leave it unchanged. The case then falls through, so a ruler is redrawn.
            if (*unit == 0 || *unit == 1) secondEdgeUnit = 1;
            else if (*unit == 2 || *unit == 3) secondEdgeUnit = *unit;
        }
        [[fallthrough]];
    case kMsgResolution:
        // Only commands redraw, and only for rulers.
        if (isCommand && kind == kKindRuler) {
            dirty = 1;
            (void)UpdateGeometry(0);
        }
        return kResultSuccess;
    default: return kResultSuccess;
    }
}
