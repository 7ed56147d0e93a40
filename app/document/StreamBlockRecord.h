#pragma once
// StreamBlockRecord: the value of kMsgStencilBlock and kMsgInterfaceBlock, a block of length bytes at
// the stream's position.
#include <cstdint>

class gCStream;

struct StreamBlockRecord {
    gCStream* stream = nullptr;
    uint64_t length = 0;
    // Set by the stencil manager when the block's stencil was left out, as it would take the canvas
    // past what stencil blocks may bring (the answers of the backdrop's targets do not come back).
    int32_t leftOut = 0;
};

// Tells the user, once for a whole painting read or undo step, that stencils were left out.
void gTellStencilsLeftOut();
