#pragma once
// Shows an IStream to the platform's image codecs and to the preview search: positions count from
// where the IStream stood when the adapter was made, the length is found by seeking to the end and
// back. The adapter holds no reference; the IStream must outlive it.
#include "framework/platform/ImageCodecs.h"
#include "thumbnails/com/ComTypes.h"

namespace com {

class CComCodecStream : public platform::CodecStream {
public:
    explicit CComCodecStream(IStream* stream);

    int64_t Read(void* destination, int64_t n) override;
    bool Write(const void* source, int64_t n) override;
    bool Seek(int64_t position) override;
    int64_t Tell() override;
    int64_t Length() override { return length_; }

private:
    IStream* stream_ = nullptr;
    uint64_t base_ = 0;
    int64_t length_ = -1;
};

} // namespace com
