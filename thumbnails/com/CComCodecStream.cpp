/*
 * Adapts an IStream to the codec stream interface and measures its length once in the constructor.
 * If that measurement fails, the IStream is nulled and every later call fails.
 */
#include "thumbnails/com/CComCodecStream.h"

#include <algorithm>

namespace com {

CComCodecStream::CComCodecStream(IStream* stream) : stream_(stream)
{
    if (!stream_) return;
    uint64_t end = 0;
    if (Failed(stream_->Seek(0, kStreamSeekCur, &base_)) || Failed(stream_->Seek(0, kStreamSeekEnd, &end)) ||
        Failed(stream_->Seek(int64_t(base_), kStreamSeekSet, nullptr)) || end < base_) {
        stream_ = nullptr;
        return;
    }
    length_ = int64_t(end - base_);
}

int64_t CComCodecStream::Read(void* destination, int64_t n)
{
    if (!stream_ || n < 0) return -1;
    int64_t total = 0;
    while (total < n) {
        // IStream counts bytes in 32 bits, so reads go in pieces of at most 1 << 30 bytes: asking
        // for 3 GiB makes three calls of 1 GiB. A zero-byte read ends the loop early and returns
        // the short total.
        const uint32_t chunk = uint32_t(std::min<int64_t>(n - total, 1 << 30));
        uint32_t read = 0;
        if (Failed(stream_->Read(static_cast<uint8_t*>(destination) + total, chunk, &read))) return -1;
        if (read == 0) break;
        total += read;
    }
    return total;
}

bool CComCodecStream::Write(const void*, int64_t) { return false; }

bool CComCodecStream::Seek(int64_t position)
{
    if (!stream_ || position < 0 || position > length_) return false;
    return Succeeded(stream_->Seek(int64_t(base_) + position, kStreamSeekSet, nullptr));
}

int64_t CComCodecStream::Tell()
{
    uint64_t at = 0;
    if (!stream_ || Failed(stream_->Seek(0, kStreamSeekCur, &at)) || at < base_) return -1;
    return int64_t(at - base_);
}

} // namespace com
