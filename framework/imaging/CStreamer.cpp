/*
 * Adapts a gCStream to the codec stream interface by shifting every position by baseOffset, the
 * stream position taken at construction. One family of calls reports through status codes and
 * out-parameters and mostly returns 0. The CodecStream overrides return -1 or false on failure.
 * Large reads and writes are split into chunks of at most 2^30 bytes because the gCStream calls
 * take 32-bit counts.
 */
#include "framework/imaging/CStreamer.h"

#include <algorithm>
#include <ctime>

#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

CStreamer::CStreamer(gCStream* s) : stream(s)
{
    if (!stream) return;
    // A negative position is treated as 0, so the base never lies before the start; the reported
    // size counts only the bytes after the base.
    baseOffset = std::max<int64_t>(stream->GetPosition(), 0);
    status.size = stream->GetLength() - baseOffset;
    status.creationTime = int64_t(std::time(nullptr));
}

int32_t CStreamer::ReadBytes(void* destination, uint32_t n, uint32_t* read)
{
    if (!stream) return 0;
    const int64_t before = stream->GetPosition();
    // The request is clamped to the bytes left. Example: length 100, position 90 and n 64 take 10.
    const int64_t take = std::clamp<int64_t>(stream->GetLength() - before, 0, n);
    if (stream->ReadBytes(destination, uint32_t(take)) == kResultSuccess && read)
        *read = uint32_t(stream->GetPosition() - before);
    return 0;
}

int32_t CStreamer::WriteBytes(const void* source, uint32_t n, uint32_t* written)
{
    if (!stream) return 0;
    if (stream->WriteBytes(source, n) == kResultSuccess && written) *written = n;
    return 0;
}

int32_t CStreamer::SeekFrom(int64_t move, int32_t origin, int64_t* newPosition)
{
    if (!stream) return 0;
    int64_t target;
    switch (origin) {
    // kSeekSet counts from the base, but kSeekEnd counts from the real end of the stream, which is
    // also the end of the base-relative view.
    case kSeekSet: target = baseOffset + move; break;
    case kSeekCur: target = stream->GetPosition() + move; break;
    case kSeekEnd: target = stream->GetLength() + move; break;
    default: target = baseOffset; break;
    }
    if (stream->Seek(target) != kResultSuccess) return kSeekInvalid;
    if (newPosition) *newPosition = stream->GetPosition() - baseOffset;
    return 0;
}

int32_t CStreamer::SetSize(uint64_t newSize)
{
    auto* memory = dynamic_cast<gCMemFile*>(stream);
    if (!memory) return 0;
    // The cap keeps the unsigned size from turning negative when it is converted to int64_t.
    const int64_t target = baseOffset + int64_t(std::min<uint64_t>(newSize, uint64_t(INT64_MAX / 2)));
    const int64_t size = memory->GetSize();
    // Shrinking is never attempted, and a target equal to the current size falls here too.
    if (target <= size) return kResultResourceNotFound;
    // Extend takes a 32-bit count, so growth beyond UINT32_MAX bytes is refused before the call.
    if (target - size > int64_t(UINT32_MAX)) return kResultNetworkError;
    return memory->Extend(uint32_t(target - size)) == kResultSuccess ? 0 : kResultNetworkError;
}

int32_t CStreamer::Stat(Status* out) const
{
    if (out && stream) *out = status;
    return 0;
}

int64_t CStreamer::Read(void* destination, int64_t n)
{
    if (!stream || n < 0) return -1;
    int64_t total = 0;
    while (total < n) {
        // Example: n = 3 x 2^30 + 5 takes four passes, the last one of 5 bytes.
        const uint32_t chunk = uint32_t(std::min<int64_t>(n - total, 1 << 30));
        const int64_t before = stream->GetPosition();
        const int64_t take = std::clamp<int64_t>(stream->GetLength() - before, 0, chunk);
        // At the end of the stream the bytes read so far are returned, so end of data shows as a
        // short count and not as -1.
        if (take == 0) break;
        if (stream->ReadBytes(static_cast<uint8_t*>(destination) + total, uint32_t(take)) != kResultSuccess)
            return -1;
        const int64_t moved = stream->GetPosition() - before;
        // A read that leaves the position where it was ends the loop instead of repeating forever.
        if (moved <= 0) break;
        total += moved;
    }
    return total;
}

bool CStreamer::Write(const void* source, int64_t n)
{
    if (!stream || n < 0) return false;
    int64_t total = 0;
    while (total < n) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(n - total, 1 << 30));
        // Each chunk counts as written in full once WriteBytes succeeds.
        if (stream->WriteBytes(static_cast<const uint8_t*>(source) + total, chunk) != kResultSuccess) return false;
        total += chunk;
    }
    return true;
}

bool CStreamer::Seek(int64_t position)
{
    if (!stream || position < 0) return false;
    // Seeking exactly to the end is still allowed while reading.
    if (reading && baseOffset + position > stream->GetLength()) return false;
    return stream->Seek(baseOffset + position) == kResultSuccess;
}

int64_t CStreamer::Tell()
{
    if (!stream) return -1;
    const int64_t at = stream->GetPosition();
    // A negative stream position comes back as -1 instead of being shifted by the base.
    return at < 0 ? -1 : at - baseOffset;
}

int64_t CStreamer::Length()
{
    if (!stream) return -1;
    const int64_t length = stream->GetLength();
    return length < 0 ? -1 : length - baseOffset;
}

std::FILE* CStreamer::FileBehind(int64_t* origin)
{
    auto* file = dynamic_cast<gCFile*>(stream);
    // Positions in the handle are absolute, so without origin to receive the base no handle is
    // given out.
    if (!file || !file->Handle() || !origin) return nullptr;
    *origin = baseOffset;
    return file->Handle();
}
