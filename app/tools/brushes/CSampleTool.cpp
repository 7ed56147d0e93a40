/*
 * Holds the sampler's two toggles. It saves them as two int32 values, loads as many as the tool
 * part's size allows, and exposes them as property rows that SetProperty stores as 0 or 1.
 */
#include "app/tools/brushes/CSampleTool.h"

#include "app/tools/brushes/gToolPropertyRows.h"
#include "framework/core/gCStream.h"

CSampleTool::CSampleTool()
{
    mToolId = kToolSampler;
}

void CSampleTool::ResetToDefaults()
{
    mCurrentLayerOnly = 0;
    // Sampling the rendered picture is on by default.
    mSampleRendered = 1;
    CToolBase::ResetToDefaults();
}

int32_t CSampleTool::SaveToolSettings(gCStream* stream)
{
    if (int32_t rc = stream->WriteInt32(mCurrentLayerOnly)) return rc;
    // The write order must match the field order in LoadToolSettings.
    return stream->WriteInt32(mSampleRendered);
}

int32_t CSampleTool::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    // Each option is read only when the tool part holds it, so a short part leaves the rest alone.
    int32_t* fields[2] = {&mCurrentLayerOnly, &mSampleRendered};
    // Example: a part of 4 bytes reads only current-layer-only, and a part of 0 bytes reads
    // nothing.
    for (int32_t i = 0; i < 2 && bytes >= 4 * (i + 1); ++i)
        if (int32_t rc = stream->ReadInt32(fields[i])) return rc;
    return 0;
}

int32_t CSampleTool::ListProperties(gCArray<CToolProperty*>* list)
{
    const CToolProperty rows[] = {{kPropertyCurrentLayerOnly, kPropertyToggle},
                                  {kPropertySampleRendered, kPropertyToggle},
                                  {kPropertyResetButton, kPropertyPushButton}};
    return gAppendToolProperties(list, rows, 3);
}

int32_t CSampleTool::SetProperty(uint32_t textId, float value)
{
    // Any non-zero value turns a toggle on. Unknown ids change nothing.
    if (textId == kPropertyCurrentLayerOnly) mCurrentLayerOnly = value != 0.0f ? 1 : 0;
    if (textId == kPropertySampleRendered) mSampleRendered = value != 0.0f ? 1 : 0;
    return 0;
}

float CSampleTool::GetProperty(uint32_t textId) const
{
    if (textId == kPropertyCurrentLayerOnly) return mCurrentLayerOnly ? 1.0f : 0.0f;
    if (textId == kPropertySampleRendered) return mSampleRendered ? 1.0f : 0.0f;
    return 0.0f;
}
