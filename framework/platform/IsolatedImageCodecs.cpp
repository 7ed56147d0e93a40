/*
 * Sends every stream the built-in codecs identify as TIFF to the isolated helper and all others to
 * the in-process decoders, calling the callback each time the helper cannot start.
 */
#include "framework/platform/IsolatedImageCodecs.h"

#include <utility>

namespace platform {

IsolatedImageCodecs::IsolatedImageCodecs(std::string helperPath, std::function<void()> cannotStart)
    : helper_(std::move(helperPath)), cannotStart_(std::move(cannotStart))
{
}

int32_t IsolatedImageCodecs::Decode(CodecStream& stream, PixelFormat want, CodecImage& out)
{
    CodecId format;
    const ImageCodecInfo* tiff = ByDescription("TIFF");
    // Without a TIFF entry or an identified format, the built-in Decode takes the stream as
    // before.
    if (!tiff || !Identify(stream, &format) || !(format == tiff->formatId)) return ImageCodecs::Decode(stream, want, out);
    IsolatedDecodeReport report;
    const int32_t rc = helper_.Decode(stream, want, out, &report);
    if (report.outcome == IsolatedOutcome::kCannotStart && cannotStart_) cannotStart_();
    return rc;
}

} // namespace platform
