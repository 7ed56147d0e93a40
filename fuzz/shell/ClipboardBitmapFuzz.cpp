// The clipboard's bitmap reader over blocks another program put on the clipboard.
#include <cstddef>
#include <cstdint>

#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/gClipboardBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wrapped JPEG and PNG files go to the image decoders, which need their type tables.
    static const int32_t built = gBuildImageFileTypes();
    (void)built;
    CImage image;
    (void)gReadClipboardBitmap(data, size, &image);
    return 0;
}
