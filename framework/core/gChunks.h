#pragma once
// Tagged chunks: serialised data is a sequence of {uint32 type, int64 payload size, payload}, all
// little-endian. A reader takes the chunks it knows and skips the others by their size.
//
// Writers take the stream first and the type second and return the code of the first write that
// fails (6 for a null stream). Readers go through gReadChunks / gReadChunkGroup, which hand each
// chunk to a handler with a stream over exactly its payload, so a handler can never read into the
// next chunk, and always continue behind the chunk however much of it the handler read.
#include <cstdint>
#include <functional>
#include <optional>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gFourCC.h"
#include "framework/core/gCStream.h"

class gCString;

constexpr int64_t kChunkHeaderSize = 12;

[[nodiscard]] int32_t gWriteChunkFloat(gCStream* stream, uint32_t type, float value);
[[nodiscard]] int32_t gWriteChunkInt(gCStream* stream, uint32_t type, int32_t value);
[[nodiscard]] int32_t gWriteChunkUInt(gCStream* stream, uint32_t type, uint32_t value);
[[nodiscard]] int32_t gWriteChunkInt64(gCStream* stream, uint32_t type, uint64_t value);
[[nodiscard]] int32_t gWriteChunkPoint(gCStream* stream, uint32_t type, const gCPoint& point);
[[nodiscard]] int32_t gWriteChunkFPoint(gCStream* stream, uint32_t type, const gCFPoint& point);
// n bytes of the caller's; 6 for null data or n <= 0 (no reader accepts an empty chunk).
[[nodiscard]] int32_t gWriteChunkBytes(gCStream* stream, uint32_t type, const void* data, int32_t n);
// The text and CR LF as the stream writes texts (UTF-16, or 8-bit with narrowText; memory streams
// add a terminator); the size is the byte count actually written.
[[nodiscard]] int32_t gWriteChunkString(gCStream* stream, uint32_t type, const gCString& text);

// One chunk met by a reader.
class gCChunk {
public:
    gCChunk(gCStream& source, uint32_t chunkType, int64_t payloadSize, int64_t chunkStart)
        : type(chunkType), size(payloadSize), start(chunkStart), source_(source)
    {
    }
    gCChunk(const gCChunk&) = delete;
    gCChunk& operator=(const gCChunk&) = delete;
    ~gCChunk();

    // A stream over exactly the payload, positioned at its first byte. A memory source is viewed in
    // place; other sources are read into memory once. When that fails the stream is empty (its reads
    // give 17) and the reader ends with the failure's code after the handler.
    gCStream& Payload();
    [[nodiscard]] int32_t PayloadError() const { return error_; }

    const uint32_t type = 0;
    const int64_t size = 0;  // payload bytes
    const int64_t start = 0; // position of the chunk's header in the stream being read

private:
    gCStream& source_;
    std::optional<gCOSMemBlock> view_;
    CMemBlock* copy_ = nullptr;
    std::optional<gCMemFile> payload_;
    int32_t error_ = 0;
};

// Called for every chunk; a result other than 0 ends the reading with it. Types a handler does not
// know are simply returned from with 0.
using gChunkHandler = std::function<int32_t(gCChunk& chunk)>;

// Reads the chunks from the stream's position to its end. 17 for a size of 0 or less or one larger
// than what remains of the stream behind the header; 16 for a header cut short by the end.
[[nodiscard]] int32_t gReadChunks(gCStream& stream, const gChunkHandler& handler);
// Reads the sub-chunks of a group whose payload of groupSize bytes starts at the stream's position,
// and leaves the stream behind the group. Sub-chunk sizes are checked against what remains of the group.
[[nodiscard]] int32_t gReadChunkGroup(gCStream& stream, int64_t groupSize, const gChunkHandler& handler);
