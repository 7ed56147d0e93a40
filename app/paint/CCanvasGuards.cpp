/*
 * Implements the canvas helpers: the relief normal, the widening of the dirty columns and the
 * destructors of the three pen-down guards. The capture and press-and-hold guards call through
 * function pointers that the host installs. If a pointer is null, the guard releases nothing.
 * gStrokeNesting is the count all press-and-hold guards share.
 */
#include "app/paint/CCanvasGuards.h"

#include <cmath>

#include "app/paint/CLayerStackOwner.h"

int32_t gStrokeNesting = 0;

namespace {
gReleaseCaptureFunction gReleaseCapture = nullptr;
gPressAndHoldFunction gPressAndHold = nullptr;

void SetPressAndHold(void* window, int32_t enable)
{
    if (gPressAndHold) gPressAndHold(window, enable);
}
} // namespace

float* MakeReliefNormal(float out[3], const double* gx, const double* gy)
{
    const double x = *gx, y = *gy;
    if (x == 0.0 && y == 0.0) {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = -1.0f;
        return out;
    }
    // The constant is 112680 squared, so k is one over the length of (x, y, -112680). For example,
    // gx = 112680 and gy = 0 give about (0.7071, 0, -0.7071).
    const double k = 1.0 / std::sqrt(x * x + y * y + 12696782400.0);
    out[0] = float(k * x);
    out[1] = float(k * y);
    out[2] = float(-112680.0 * k);
    return out;
}

void gExtendDirtyColumns(int32_t* minColumn, int32_t* maxColumn, int32_t width, int32_t x0, int32_t x1)
{
    const int32_t oldMin = *minColumn;
    const int32_t oldMax = *maxColumn;
    *minColumn = x0 < 0 ? 0 : (x0 > oldMin ? oldMin : x0);
    const int32_t last = width - 1;
    *maxColumn = x1 > last ? last : (x1 < oldMax ? oldMax : x1);
}

CCanvasUndoScope::~CCanvasUndoScope()
{
    // Clearing canvas afterwards means nothing is committed a second time.
    if (canvas) canvas->CommitPaintUndo();
    canvas = nullptr;
}

void gSetReleaseCaptureFunction(gReleaseCaptureFunction release) { gReleaseCapture = release; }

CMouseCaptureGuard::~CMouseCaptureGuard()
{
    if (held && gReleaseCapture) gReleaseCapture();
    held = 0;
}

void gSetPressAndHoldFunction(gPressAndHoldFunction function) { gPressAndHold = function; }

CPressAndHoldGuard::CPressAndHoldGuard(void* hostWindow) : active(1), window(hostWindow)
{
    // The post-increment sees 0 only for the outermost guard, so only that guard switches the
    // gesture off.
    if (gStrokeNesting++ == 0) SetPressAndHold(window, 0);
}

CPressAndHoldGuard::~CPressAndHoldGuard()
{
    // An inactive guard leaves the shared count alone. The last guard to close brings it back to 0
    // and switches the gesture on.
    if (!active) return;
    if (--gStrokeNesting == 0) SetPressAndHold(window, 1);
    active = 0;
}
