#include "app/ui/paper/CTZ3SizePreset.h"

bool CTZ3SizePreset::IsValid() const
{
    return !(width == -1.0f || height == -1.0f || resolution == -1.0f || unit == -1);
}

int32_t CTZ3SizePreset::Read(gCFPath* path)
{
    (void)path;
    return 6;
}

int32_t CTZ3SizePreset::PromptForName()
{
    return 0;
}
