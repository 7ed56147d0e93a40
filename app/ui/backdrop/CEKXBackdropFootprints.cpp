#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::StepFootprintAnimation() { return 0; }
int32_t CEKXBackdrop::StopFootprintAnimation() { return 0; }
