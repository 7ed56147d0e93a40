// The chunked body reader. The input is both a payload, sent chunked with sizes taken from the input
// and split into reads of any size, which must come out whole and counted right, and raw bytes fed
// as a chunked body, which must end in a body or an error without running away.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/net/CHTTPSession.h"

namespace {

void Feed(CHTTPSession& s, const std::string& bytes, size_t piece)
{
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
        (void)s.TakeReceived(bytes.data() + at, int32_t(n));
    }
}

void Prepare(CHTTPSession& s)
{
    s.clientMode = 1;
    s.readUntilClose = 1;
    s.inBody = 1;
    s.chunked = 1;
    s.memoryBodyLimit = 1 << 20;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 18)) return 0;
    const size_t piece = 1 + data[0] % 61;
    const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);

    // Round trip.
    std::string encoded;
    uint64_t expected = 0;
    for (size_t at = 0; at < payload.size();) {
        size_t n = 1 + uint8_t(payload[at]) % 37;
        if (n > payload.size() - at) n = payload.size() - at;
        char head[32];
        std::snprintf(head, sizeof head, (at & 1) ? "%zX\r\n" : "%zx;ext=1\r\n", n);
        encoded += head;
        encoded.append(payload, at, n);
        encoded += "\r\n";
        expected += n + 2;
        at += n;
    }
    encoded += "0\r\nTrailer: x\r\n\r\n";
    expected += 2;
    CHTTPSession whole;
    Prepare(whole);
    Feed(whole, encoded, piece);
    if (whole.bodyFailed || whole.received != expected) __builtin_trap();
    if (whole.bodyBuffer.size != int64_t(payload.size()) ||
        std::memcmp(whole.bodyBuffer.block->data, payload.data(), payload.size()) != 0)
        __builtin_trap();

    // Raw bytes.
    CHTTPSession raw;
    Prepare(raw);
    Feed(raw, payload, piece);
    if (uint64_t(raw.bodyBuffer.size) > payload.size()) __builtin_trap();
    if (raw.recvBuffer.size > 1024 + int64_t(piece) + 2) __builtin_trap();
    return 0;
}
