// The size probe over untrusted bytes: it leaves the position alone, reports sides of at least 1,
// and where the image also loads, the loaded image has the size the probe reported.
#include <cstddef>
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool built = gBuildImageFileTypes() == 0;
    (void)built;
    if (size > (1u << 24)) return 0;
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    int32_t w = 0, h = 0;
    const int32_t rc = gReadImageSize(&stream, &w, &h);
    if (stream.GetPosition() != 0) __builtin_trap();
    if (rc != 0) return 0;
    if (w < 1 || h < 1) __builtin_trap();
    // Decoding is checked only for sizes that load quickly.
    if (int64_t(w) * h > (int64_t(1) << 22)) return 0;
    CImage image;
    if (gLoadImageFromStream(&stream, &image, nullptr) == 0 && (image.width != w || image.height != h))
        __builtin_trap();
    return 0;
}
