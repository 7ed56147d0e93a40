#pragma once
// Where a new stencil goes when nobody points at a place: a centre, in host (main window) pixels,
// whose stencil lies inside the visible canvas and clear of the panes open over it, so that it can be
// used at once. The manager's random pick is kept when it is such a place; otherwise the centre is
// drawn at random from the places that are. Room around the stencil, to paint past its edges, is
// kept where there is room for it; where no place is clear, the one the panes cover least is taken.
#include <cstdint>
#include <span>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class gCRandom;

struct StencilPlaceRequest {
    gCRect area{};                 // the visible canvas, in host pixels
    gCFPoint size{};               // the new stencil's width and height in host pixels
    gCFPoint preferred{};          // the manager's own random pick (its centre)
    std::span<const gCRect> covers; // the open panes' frames, in host pixels
};

// Room kept around a new stencil where there is room for it, in host pixels.
constexpr float kStencilPlaceRoom = 48.0f;

gCFPoint gChooseStencilCentre(const StencilPlaceRequest& request, gCRandom& random);
