/*
 * Implements the behaviour common to every list entry: default message handling, copying group
 * state in and out, the opacity and visibility setters that raise the shared appearance flag, name
 * assignment, and the sizing of the marker row buffer, which ResizeCells and CopyProperties reach
 * through the virtual SetSize.
 */
#include "app/paint/CLayerBase.h"

#include "framework/core/gResult.h"

int32_t gLayerAppearanceChanged = 0;

int32_t CLayerBase::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // Every message is ignored and answered with success.
    return kResultSuccess;
}

int32_t CLayerBase::ResizeCells(const CellResizeParams* params)
{
    if (!params) return kResultBadParameter;
    // Goes through the virtual SetSize, so a paint layer overriding it resizes its cells instead.
    return SetSize(params->width, params->height);
}

void CLayerBase::GetGroupState(LayerGroupState* out) const
{
    // A null destination is ignored.
    if (!out) return;
    out->kind = kind;
    out->depth = groupDepth;
    out->groupStart = groupStart;
    out->effectiveOpacity = effectiveOpacity;
    out->listed = listed;
    out->effectiveVisible = effectiveVisible;
}

void CLayerBase::SetGroupState(const LayerGroupState* state)
{
    if (!state) return;
    groupDepth = state->depth;
    groupStart = state->groupStart;
    effectiveOpacity = state->effectiveOpacity;
    listed = state->listed;
    effectiveVisible = state->effectiveVisible;
}

void CLayerBase::SetOpacity(float value)
{
    opacity = value;
    gLayerAppearanceChanged = 1;
}

void CLayerBase::SetVisible(int32_t value)
{
    visible = value;
    gLayerAppearanceChanged = 1;
}

void CLayerBase::SetName(const char16_t* text)
{
    // A failed copy keeps the old name: build the new one aside first.
    gCString copy;
    // A null text sets the empty name, as the header states.
    if (copy.SetWide(text) != kResultSuccess) return;
    name = std::move(copy);
}

gCString CLayerBase::GetName() const
{
    return name;
}

int32_t CLayerBase::SetSize(int32_t width, int32_t newHeight)
{
    // A negative width is rejected. The height is stored as given.
    if (width < 0) return kResultBadParameter;
    // When allocation fails, the height also stays unchanged.
    if (!groupRow.SetSize(width, true)) return kResultNoMemory;
    height = newHeight;
    return kResultSuccess;
}

int32_t CLayerBase::CopyProperties(const CLayerBase& source)
{
    if (source.GetKind() != GetKind()) return kResultBadParameter;
    // The size is copied first, so a failed resize leaves the other properties untouched.
    const int32_t code = SetSize(source.GetWidth(), source.GetHeight());
    if (code != kResultSuccess) return code;
    opacity = source.opacity;
    visible = source.visible;
    blendMode = source.blendMode;
    reliefCombine = source.reliefCombine;
    return kResultSuccess;
}
