#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::OnHeartbeat() { return 0; }
int32_t CEKXBackdrop::SetSize(int32_t width, int32_t height, int32_t flush) { return CBackdrop::SetSize(width, height, flush); }
int32_t CEKXBackdrop::DispatchLButtonDown(CWidget** handledBy, const gCPoint* point)
{
    return CBackdrop::DispatchLButtonDown(handledBy, point);
}
int32_t CEKXBackdrop::SuppressPenGestures() { return 0; }
int32_t CEKXBackdrop::UpdateAutoHideRects() { return 0; }
