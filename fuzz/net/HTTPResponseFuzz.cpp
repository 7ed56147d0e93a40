// The HTTP session's response reading: any bytes, arriving in pieces of any size, end in a bounded
// header buffer, a body no longer than what arrived, its length and its memory limit, and one failure
// report at most.
#include <cstddef>
#include <cstdint>

#include "framework/net/CHTTPSession.h"

namespace {

int gFailed = 0;
int32_t OnFailed(CHTTPSession*, void*)
{
    ++gFailed;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20)) return 0;
    CHTTPSession s;
    s.clientMode = 1;
    s.readUntilClose = data[0] & 1;
    s.memoryBodyLimit = 4096;
    s.onFailed = &OnFailed;
    gFailed = 0;
    const size_t piece = 1 + data[1] % 97;
    uint64_t fed = 0;
    for (size_t at = 2; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        (void)s.TakeReceived(reinterpret_cast<const char*>(data + at), int32_t(n));
        fed += n;
        if (s.recvBuffer.size > CHTTPSession::kMaxHeaderBytes + int64_t(piece)) __builtin_trap();
    }
    if (gFailed > 1) __builtin_trap();
    if (uint64_t(s.bodyBuffer.size) > fed || uint64_t(s.bodyBuffer.size) > s.memoryBodyLimit) __builtin_trap();
    // Identity bytes are counted from 0, or for a part from its range's start, and never past the
    // length; a chunked body beside a stated length is never taken.
    const uint64_t body = uint64_t(s.bodyBuffer.size);
    if (!s.chunked && s.received != body && s.received != s.rangeStart + body) __builtin_trap();
    if (!s.chunked && s.HasLength() && s.received > s.contentLength) __builtin_trap();
    if (s.chunked && s.HasLength() && s.inBody) __builtin_trap();
    return 0;
}
