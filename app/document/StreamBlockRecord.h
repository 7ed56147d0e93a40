#pragma once
// StreamBlockRecord: the value of kMsgStencilBlock and kMsgInterfaceBlock, a block of length bytes at
// the stream's position.
#include <cstdint>

class gCStream;

// What the stencil masks of one painting read may cost: every mask pixel decoded (kept or not) is
// counted against it, and so is every mask the canvas holds.
constexpr int64_t kStencilMaskPixelBudget = int64_t(1) << 27;

struct StreamBlockRecord {
    gCStream* stream = nullptr;
    uint64_t length = 0;
    // Set by the stencil manager when the block's stencil was left out: it would take the canvas past
    // what stencil blocks may bring, or the block is damaged (the answers of the backdrop's targets
    // do not come back).
    int32_t leftOut = 0;
    // Set in place of leftOut when the block holds a picture the program never stores there (a mask
    // other than a PNG): the read it belongs to is damaged.
    int32_t damaged = 0;
    // The mask pixels the read this block belongs to may still decode, shared by all its blocks and
    // lowered by each decode; null for a block that is no part of such a read.
    int64_t* maskPixelsLeft = nullptr;
    // A block the undo history wrote of a stencil the program made: it comes back whole, whatever the
    // canvas holds.
    int32_t fromHistory = 0;
};

// Tells the user, once for a whole painting read or undo step, that stencils were left out.
void gTellStencilsLeftOut();
