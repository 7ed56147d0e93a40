/*
 * Hands the address-space, processor-time and deadline figures from gThumbnailHost.h to
 * platform::HoldProcessToLimits.
 */
#include "thumbnails/host/gThumbnailHostLimits.h"

#include "framework/platform/ProcessLimits.h"
#include "thumbnails/host/gThumbnailHost.h"

bool gHoldThumbnailHostToLimits()
{
    return platform::HoldProcessToLimits({kHostAddressSpaceBytes, kHostCpuSeconds, kHostDeadlineSeconds});
}
