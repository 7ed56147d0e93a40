#pragma once
// The program's image codecs: the built-in ones, with every TIFF decoded in the isolated helper of
// IsolatedDecoder. The program installs them at start; tests and fuzz targets keep the built-in
// codecs (ImageCodecs::Real), which decode in-process.
#include <functional>
#include <string>

#include "framework/platform/ImageCodecs.h"
#include "framework/platform/IsolatedDecoder.h"

namespace platform {

class IsolatedImageCodecs : public BuiltinImageCodecs {
public:
    // helperPath: the helper program; cannotStart is called (on the decoding thread) each time it
    // could not be started, so that the program can say so: the picture is then refused, never
    // decoded in-process.
    IsolatedImageCodecs(std::string helperPath, std::function<void()> cannotStart);

    [[nodiscard]] int32_t Decode(CodecStream& stream, PixelFormat want, CodecImage& out) override;

private:
    IsolatedDecoder helper_;
    std::function<void()> cannotStart_;
};

} // namespace platform
