#pragma once
// One decoder of the platform's image codecs over untrusted bytes: whatever it returns, a success
// must come with pixels of the size it reports.
#include <cstddef>
#include <cstdint>

#include "framework/platform/ImageCodecs.h"

namespace fuzzing {

template <class Decode>
int RunDecoder(const uint8_t* data, size_t size, Decode decode)
{
    platform::MemoryCodecStream stream(data, int64_t(size));
    platform::CodecImage image;
    const int32_t rc = decode(stream, image);
    if (rc == platform::kCodecOk &&
        image.pixels.size() != size_t(image.width) * size_t(image.height) * size_t(platform::BytesPerPixel(image.format)))
        __builtin_trap();
    return 0;
}

} // namespace fuzzing
