// The tool settings block: a base part common to all tools, then the tool's own part.
#include "app/tools/engine/CToolBase.h"

#include "framework/core/gCStream.h"

int32_t CToolBase::SaveSettings(gCStream*)
{
    return 0;
}

int32_t CToolBase::LoadSettings(gCStream*)
{
    return 0;
}
