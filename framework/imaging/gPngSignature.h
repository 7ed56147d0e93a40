#pragma once
// The eight bytes every PNG file begins with. The program stores every picture inside its own files
// (painting files, layer and stencil records) as PNG, so their readers take PNG alone: they look at
// these bytes before any decoder sees the picture, and no other codec ever runs on what such a file
// holds.
#include <cstddef>
#include <cstdint>

#include "framework/platform/ImageCodecs.h"

class gCStream;

inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Whether the n bytes begin with the signature.
bool gIsPngSignature(const uint8_t* bytes, size_t n);
// Whether the picture at the stream's position begins with it; the position is the same afterwards.
// False for a stream that cannot be read that far or cannot go back.
bool gIsPngStream(gCStream* stream);
bool gIsPngCodecStream(platform::CodecStream& stream);
