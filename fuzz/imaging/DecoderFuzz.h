#pragma once
// One decoder of the platform's image codecs over untrusted bytes: whatever it returns, a success
// must come with pixels of the size it reports. The decode runs under a budget of the work granted
// for the size its header gives (none when the header cannot be read): a decoder that charges past it
// must stop, and one that succeeds with its budget spent, or charges on after the charge that found it
// spent, is a finding.
#include <cstddef>
#include <cstdint>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/support/DecodeWork.h"

namespace fuzzing {

template <class Decode>
int RunDecoder(const uint8_t* data, size_t size, Decode decode)
{
    platform::MemoryCodecStream stream(data, int64_t(size));
    int32_t w = 0, h = 0;
    const int64_t granted = platform::BuiltinImageCodecs().ReadSize(stream, &w, &h) == platform::kCodecOk
                                ? testsupport::GrantedDecodeWork(w, h)
                                : 0;
    const platform::DecodeBudget budget(granted);
    platform::CodecImage image;
    const int32_t rc = decode(stream, image);
    if (rc == platform::kCodecOk && budget.Spent()) __builtin_trap();
    if (budget.AskedPastSpent() > 0) __builtin_trap();
    if (rc == platform::kCodecOk &&
        image.pixels.size() != size_t(image.width) * size_t(image.height) * size_t(platform::BytesPerPixel(image.format)))
        __builtin_trap();
    return 0;
}

} // namespace fuzzing
