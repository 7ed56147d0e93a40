#include "app/ui/paper/gSizeUnits.h"

float PixelsToUnits(int32_t pixels, float resolution, int32_t unit)
{
    (void)pixels;
    (void)resolution;
    (void)unit;
    return 0.0f;
}

int32_t UnitsToPixels(float value, float resolution, int32_t unit)
{
    (void)value;
    (void)resolution;
    (void)unit;
    return 0;
}
