#pragma once
// CStreamer: shows a gCStream to the platform's image codecs as a stream of its own that begins at
// the gCStream's position when the adapter was made (the base offset), so that a picture stored in
// the middle of a file reads as if it were a file by itself. The adapter never opens, closes or
// deletes the gCStream; it lives for one load or save.
#include <cstdint>

#include "framework/platform/ImageCodecs.h"

class gCStream;

class CStreamer : public platform::CodecStream {
public:
    // Seek origins and results of the positioning operation.
    enum SeekOrigin : int32_t { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };
    static constexpr int32_t kSeekInvalid = int32_t(0x80030001u);

    // What Stat reports: a stream (type 2) of the bytes from the base offset on, shared for any access
    // (mode 0x40), made at creationTime (seconds since 1970).
    struct Status {
        int32_t type = 2;
        int64_t size = 0;
        int32_t mode = 0x40;
        int64_t creationTime = 0;
    };

    explicit CStreamer(gCStream* stream);

    // Reads min(n, length - position) bytes; *read = how far the position moved. Always 0.
    [[nodiscard]] int32_t ReadBytes(void* destination, uint32_t n, uint32_t* read);
    // Writes n bytes; *written = n when the write succeeded. Always 0.
    [[nodiscard]] int32_t WriteBytes(const void* source, uint32_t n, uint32_t* written);
    // Moves relative to the base (kSeekSet), the position (kSeekCur) or the end (kSeekEnd); any other
    // origin moves to the base. kSeekInvalid when the stream refuses; *newPosition is relative to the
    // base.
    [[nodiscard]] int32_t SeekFrom(int64_t move, int32_t origin, int64_t* newPosition);
    // Lengthens a memory stream so that it holds newSize bytes after the base: 22 when it already
    // does, 28 when it cannot grow. Other streams: 0, unchanged.
    [[nodiscard]] int32_t SetSize(uint64_t newSize);
    [[nodiscard]] int32_t Stat(Status* out) const;

    // platform::CodecStream: positions relative to the base; -1 / false on a failure.
    int64_t Read(void* destination, int64_t n) override;
    bool Write(const void* source, int64_t n) override;
    bool Seek(int64_t position) override;
    int64_t Tell() override;
    int64_t Length() override;
    // The gCFile's open file, when the stream is one.
    std::FILE* FileBehind(int64_t* origin) override;

    gCStream* stream = nullptr;
    int64_t baseOffset = 0;
    Status status;
    // Set by loaders: a decoder may not seek past the end, which would grow a memory stream.
    bool reading = false;
};
