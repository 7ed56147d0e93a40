// The Tiff decoder over untrusted bytes.
#include "framework/platform/ImageCodecsInternal.h"
#include "fuzz/imaging/DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzing::RunDecoder(data, size, [size](platform::CodecStream& stream, platform::CodecImage& image) {
        (void)size;
        // The input's length picks the target format. An odd size, such as 101 bytes, decodes to
        // kGrey16, and an even one to kArgb32.
        return platform::codecs::DecodeTiff(stream, size % 2 ? platform::PixelFormat::kGrey16 : platform::PixelFormat::kArgb32, image);
    });
}
