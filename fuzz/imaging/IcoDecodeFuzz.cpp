// The Ico decoder over untrusted bytes.
#include "framework/platform/ImageCodecsInternal.h"
#include "fuzz/imaging/DecoderFuzz.h"

// Hands the Ico decoder to RunDecoder, which checks its budget and its pixel count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzing::RunDecoder(data, size, [size](platform::CodecStream& stream, platform::CodecImage& image) {
        (void)size;
        return platform::codecs::DecodeIco(stream, image);
    });
}
