// The image loader over untrusted bytes: identification, then the decoder or PSD reader it picks,
// into images of each depth.
#include <cstddef>
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage16.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool built = gBuildImageFileTypes() == 0;
    (void)built;
    if (size > (1u << 24)) return 0;
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    CImage colour;
    CImage8 grey;
    CImage16 deep;
    CImageBase* images[3] = {&colour, &grey, &deep};
    CImageBase* image = images[size % 3];
    int32_t resolution[2] = {72, 72}; // PSD files leave it alone
    gCMemFile stream(&block);
    if (gLoadImageFromStream(&stream, image, resolution) == 0 &&
        (resolution[0] < 1 || resolution[0] > 10000 || resolution[1] < 1 || resolution[1] > 10000))
        __builtin_trap();
    return 0;
}
