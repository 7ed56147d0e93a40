// What the X11 clipboard receives from other programs: an "image/bmp" file unwrapped to the bitmap
// block, or a PNG file wrapped as one; the block then goes to the clipboard's bitmap reader. The
// first byte chooses the path.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/ClipboardX11.h"
#include "framework/shell/gClipboardBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    static const int32_t built = gBuildImageFileTypes();
    (void)built;
    const std::vector<uint8_t> file(data + 1, data + size);
    std::vector<uint8_t> block;
    if (data[0] & 1) {
        block = platform::WrapPngAsBitmap(file);
    } else {
        if (!platform::UnwrapBmpFile(file, &block)) return 0;
        // The file's block goes back into a file of the same bytes.
        if (platform::WrapBitmapAsBmpFile(block).size() != file.size()) __builtin_trap();
    }
    CImage image;
    (void)gReadClipboardBitmap(block.data(), block.size(), &image);
    return 0;
}
