/*
 * Checks whether bytes, or the data at a stream's current position, begin with the PNG signature.
 * The two stream forms read the signature's length and then seek back to where they began,
 * whatever the read gave. They answer true only when the read was complete, the seek succeeded and
 * the bytes match.
 */
#include "framework/imaging/gPngSignature.h"

#include <cstring>

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

bool gIsPngSignature(const uint8_t* bytes, size_t n)
{
    return bytes && n >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

bool gIsPngStream(gCStream* stream)
{
    if (!stream) return false;
    const int64_t at = stream->GetPosition();
    if (at < 0) return false;
    uint8_t head[sizeof kPngSignature] = {};
    const bool read = stream->ReadBytes(head, sizeof head) == kResultSuccess;
    const bool back = stream->Seek(at) == kResultSuccess;
    return read && back && gIsPngSignature(head, sizeof head);
}

bool gIsPngCodecStream(platform::CodecStream& stream)
{
    const int64_t at = stream.Tell();
    if (at < 0) return false;
    uint8_t head[sizeof kPngSignature] = {};
    const int64_t n = stream.Read(head, sizeof head);
    const bool back = stream.Seek(at);
    return n == int64_t(sizeof head) && back && gIsPngSignature(head, sizeof head);
}
