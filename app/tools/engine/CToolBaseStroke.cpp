// The stroke driver: pointer tracking between strokes, and the begin, continue and end of a stroke.
#include "app/tools/engine/CToolBase.h"

int32_t CToolBase::TrackPointer(CToolCanvas*, const gCPenSample*)
{
    return 0;
}

int32_t CToolBase::BeginStroke(CToolCanvas*, CStrokeContext*, gCPenSample*)
{
    return 0;
}

int32_t CToolBase::ContinueStroke(CToolCanvas*, CStrokeContext*, gCPenSample*, int32_t)
{
    return 0;
}

int32_t CToolBase::EndStroke(CToolCanvas*, CStrokeContext*, gCPenSample*)
{
    return 0;
}
