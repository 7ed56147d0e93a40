#pragma once
// CUndoStencil: what the undo history needs of a stencil on the canvas. The stencil widget implements
// it; the stencil manager hands stencils out through the user-interface queries kMsgStencilAtIndex and
// kMsgStencilWithId (records below), and tests use a double.
#include <cstdint>

class gCStream;

class CUndoStencil {
public:
    virtual ~CUndoStencil() = default;

    // The stencil's identifying number (kept across undo and redo).
    virtual uint32_t GetStencilId() const = 0;
    virtual void SetStencilId(uint32_t id) = 0;
    // The stencil block (chunk 0xFF003800 with its sub-chunks, then the mask image when withMask is
    // set) at the stream's position; 0 or a result code.
    [[nodiscard]] virtual int32_t Write(gCStream* stream, int32_t withMask) = 0;
    // Replaces the stencil's state by the block of length bytes at the stream's position.
    [[nodiscard]] virtual int32_t Read(gCStream* stream, uint64_t length) = 0;
    // Shown state, the ready flag (set by the constructor and Read), the image and the fade.
    virtual void SetShown(int32_t shown, int32_t animate) = 0;
    virtual int32_t IsShown() const = 0;
    virtual int32_t IsReady() const = 0;
    virtual void SetReady(int32_t ready) = 0;
    virtual void UpdateImage(int32_t flag) = 0;
    virtual void StartAnimation() = 0;
    virtual void HideShadow() = 0;
    // Takes the stencil off the canvas view and deletes it.
    virtual void RemoveFromParent(int32_t flag) = 0;
};

// The record of kMsgStencilAtIndex and kMsgStencilWithId: key is the index or the id.
struct StencilQuery {
    int32_t key = 0;
    CUndoStencil* stencil = nullptr;
};

// The record of kMsgCreateStencil.
struct StencilCreateRecord {
    int32_t number = 0;
    int32_t reserved = 0;
    CUndoStencil* stencil = nullptr;
};
