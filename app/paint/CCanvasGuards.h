#pragma once
// Small helpers and scope guards of the canvas side of the layer stack: the relief normal of the
// renderer's lighting, the dirty-column bookkeeping, and the guards that a
// pen-down on the canvas opens (paint undo step, mouse capture, the system's press-and-hold gesture).
// Each guard releases what it holds in its destructor, so every exit of the pen-down loop restores
// the state.
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"

class CLayerStackOwner;

// The surface normal of the paint relief from its two gradients: (0, 0, -1) when both are exactly 0,
// else (gx, gy, -112680) normalised in double precision, stored as floats. Returns out.
float* MakeReliefNormal(float out[3], const double* gx, const double* gy);

// Widens the dirty column range of a canvas width columns wide: the minimum becomes x0 clamped into
// 0 .. old minimum, the maximum x1 clamped into old maximum .. width - 1.
void gExtendDirtyColumns(int32_t* minColumn, int32_t* maxColumn, int32_t width, int32_t x0, int32_t x1);

// Closes the paint undo step that the canvas opened at pen-down.
class CCanvasUndoScope : public gCBaseObject {
public:
    explicit CCanvasUndoScope(CLayerStackOwner* owner) : canvas(owner) {}
    virtual ~CCanvasUndoScope();
    CCanvasUndoScope(const CCanvasUndoScope&) = delete;
    CCanvasUndoScope& operator=(const CCanvasUndoScope&) = delete;

    CLayerStackOwner* canvas = nullptr; // null when it holds nothing
};

// Releases the mouse capture through the installed release function (none: nothing to release).
using gReleaseCaptureFunction = void (*)();
void gSetReleaseCaptureFunction(gReleaseCaptureFunction release);

class CMouseCaptureGuard : public gCBaseObject {
public:
    explicit CMouseCaptureGuard(int32_t holding) : held(holding) {}
    virtual ~CMouseCaptureGuard();
    CMouseCaptureGuard(const CMouseCaptureGuard&) = delete;
    CMouseCaptureGuard& operator=(const CMouseCaptureGuard&) = delete;

    int32_t held = 0; // non-zero while the capture is held
};

// Switches the system's press-and-hold gesture of a window off (enable 0) or on (any other value).
using gPressAndHoldFunction = void (*)(void* window, int32_t enable);
void gSetPressAndHoldFunction(gPressAndHoldFunction function);

// The number of open press-and-hold guards; 0 at start.
extern int32_t gStrokeNesting;

// Opened at pen-down: the first of nested guards switches the gesture off, the last on again.
class CPressAndHoldGuard : public gCBaseObject {
public:
    explicit CPressAndHoldGuard(void* window);
    virtual ~CPressAndHoldGuard();
    CPressAndHoldGuard(const CPressAndHoldGuard&) = delete;
    CPressAndHoldGuard& operator=(const CPressAndHoldGuard&) = delete;

    int32_t active = 0;
    void* window = nullptr;
};
