// The PSD reader over untrusted bytes, into a 32-bit and an 8-bit image.
#include <cstddef>
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gCPsdIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    // One block over the input serves both reads.
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    {
        // Each braced scope has its own stream, image and reader, so the two reads share nothing
        // but the bytes: first into a 32-bit image, then into an 8-bit one.
        gCMemFile stream(&block);
        CImage image;
        gCPsdIO psd;
        (void)psd.Read(&stream, &image);
    }
    {
        gCMemFile stream(&block);
        CImage8 image;
        gCPsdIO psd;
        (void)psd.Read(&stream, &image);
    }
    return 0;
}
