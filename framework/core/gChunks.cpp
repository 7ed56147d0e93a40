#include "framework/core/gChunks.h"

#include <algorithm>
#include <limits>

#include "framework/core/gCString.h"
#include "framework/core/gResult.h"

namespace {

int32_t WriteHeader(gCStream* stream, uint32_t type, int64_t size)
{
    if (int32_t rc = stream->WriteUInt32(type)) return rc;
    return stream->WriteInt64(size);
}

// A chunk: its header for a payload of size bytes, then writePayload() for the payload.
template <class WritePayload>
int32_t WriteChunk(gCStream* stream, uint32_t type, int64_t size, WritePayload writePayload)
{
    if (!stream) return kResultBadParameter;
    if (int32_t rc = WriteHeader(stream, type, size)) return rc;
    return writePayload();
}

// Reads chunks from the position up to end (an absolute position), checking each size against what
// remains before end.
int32_t ReadUpTo(gCStream& stream, int64_t end, const gChunkHandler& handler)
{
    for (;;) {
        const int64_t start = stream.GetPosition();
        if (start < 0) return kResultReadWriteFailed;
        if (start >= end) return kResultSuccess;
        if (end - start < kChunkHeaderSize) {
            // Where the data itself ends, the header's read fails; a group too short for it is a
            // wrong size.
            return end >= stream.GetLength() ? kResultReadWriteFailed : kResultInvalidFile;
        }
        uint32_t type = 0;
        int64_t size = 0;
        if (int32_t rc = stream.ReadUInt32(&type)) return rc;
        if (int32_t rc = stream.ReadInt64(&size)) return rc;
        if (size <= 0 || size > end - start - kChunkHeaderSize) return kResultInvalidFile;
        {
            gCChunk chunk(stream, type, size, start);
            if (handler) {
                if (int32_t rc = handler(chunk)) return rc;
            }
            if (int32_t rc = chunk.PayloadError()) return rc;
        }
        // Behind the chunk, however much of it the handler took.
        if (int32_t rc = stream.Seek(start + kChunkHeaderSize + size)) return rc;
    }
}

} // namespace

int32_t gWriteChunkFloat(gCStream* stream, uint32_t type, float value)
{
    return WriteChunk(stream, type, 4, [&] { return stream->WriteFloat(value); });
}

int32_t gWriteChunkInt(gCStream* stream, uint32_t type, int32_t value)
{
    return WriteChunk(stream, type, 4, [&] { return stream->WriteInt32(value); });
}

int32_t gWriteChunkUInt(gCStream* stream, uint32_t type, uint32_t value)
{
    return WriteChunk(stream, type, 4, [&] { return stream->WriteUInt32(value); });
}

int32_t gWriteChunkInt64(gCStream* stream, uint32_t type, uint64_t value)
{
    return WriteChunk(stream, type, 8, [&] { return stream->WriteUInt64(value); });
}

int32_t gWriteChunkPoint(gCStream* stream, uint32_t type, const gCPoint& point)
{
    return WriteChunk(stream, type, 8, [&] {
        if (int32_t rc = stream->WriteInt32(point.x)) return rc;
        return stream->WriteInt32(point.y);
    });
}

int32_t gWriteChunkFPoint(gCStream* stream, uint32_t type, const gCFPoint& point)
{
    return WriteChunk(stream, type, 8, [&] {
        if (int32_t rc = stream->WriteFloat(point.x)) return rc;
        return stream->WriteFloat(point.y);
    });
}

int32_t gWriteChunkBytes(gCStream* stream, uint32_t type, const void* data, int32_t n)
{
    // A chunk without payload would stop every reader of the file.
    if (!data || n <= 0) return kResultBadParameter;
    return WriteChunk(stream, type, n, [&] { return stream->WriteBytes(data, uint32_t(n)); });
}

int32_t gWriteChunkString(gCStream* stream, uint32_t type, const gCString& text)
{
    if (!stream) return kResultBadParameter;
    // Memory streams end their texts with a zero; files do not.
    const int64_t terminator = stream->kind == gCStream::kKindFile ? 0 : 1;
    int64_t size = 0;
    if (stream->narrowText) {
        // The bytes the conversion really gives: a surrogate pair is one byte, a zero unit ends it.
        gCString line(text);
        if (line.Length() != text.Length()) return kResultNoMemory;
        if (line.Append(u"\r\n")) return kResultNoMemory;
        size = gCStream::AnsiEncoder::CountBytes(line) + terminator;
    } else {
        size = (int64_t(text.Length()) + 2 + terminator) * 2;
    }
    if (int32_t rc = WriteHeader(stream, type, size)) return rc;
    return stream->WriteString(text, true);
}

gCChunk::~gCChunk()
{
    payload_.reset();
    delete copy_;
}

gCStream& gCChunk::Payload()
{
    if (payload_) return *payload_;
    const int64_t from = start + kChunkHeaderSize;
    auto* memory = dynamic_cast<gCMemFile*>(&source_);
    if (memory && memory->block && memory->block->data && from + size <= memory->GetLength()) {
        view_.emplace(memory->block->data + from, int32_t(size));
        payload_.emplace(&*view_);
        return *payload_;
    }
    // Any other stream: the payload is read once into a block of its own.
    auto fail = [this](int32_t rc) -> gCStream& {
        error_ = rc;
        payload_.emplace(nullptr);
        return *payload_;
    };
    if (size > std::numeric_limits<int32_t>::max()) return fail(kResultNoMemory);
    copy_ = new CMemBlock;
    if (!copy_ || !copy_->SetSize(int32_t(size), false)) return fail(kResultNoMemory);
    if (int32_t rc = source_.Seek(from)) return fail(rc);
    constexpr int64_t kPiece = int64_t(1) << 20;
    for (int64_t done = 0; done < size;) {
        const int64_t piece = std::min(kPiece, size - done);
        const int64_t before = source_.GetPosition();
        if (int32_t rc = source_.ReadBytes(copy_->data + done, uint32_t(piece))) return fail(rc);
        if (source_.GetPosition() - before != piece) return fail(kResultReadWriteFailed);
        done += piece;
    }
    payload_.emplace(copy_);
    return *payload_;
}

int32_t gReadChunks(gCStream& stream, const gChunkHandler& handler)
{
    const int64_t end = stream.GetLength();
    if (end < 0) return kResultInvalidFile;
    return ReadUpTo(stream, end, handler);
}

int32_t gReadChunkGroup(gCStream& stream, int64_t groupSize, const gChunkHandler& handler)
{
    const int64_t start = stream.GetPosition();
    if (start < 0) return kResultReadWriteFailed;
    const int64_t length = stream.GetLength();
    if (groupSize <= 0 || length < 0 || groupSize > length - start) return kResultInvalidFile;
    if (int32_t rc = ReadUpTo(stream, start + groupSize, handler)) return rc;
    return stream.Seek(start + groupSize);
}
