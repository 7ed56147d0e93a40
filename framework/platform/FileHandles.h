#pragma once
// 64-bit length and position of C library file streams, which the standard library alone cannot give.
#include <cstdint>
#include <cstdio>

namespace platform {

// The length in bytes of the open file behind a stream (what has been flushed to it); -1 on failure.
int64_t FileLength(std::FILE* file);
// The position of a stream; -1 on failure.
int64_t FileTell(std::FILE* file);
// Moves a stream to an absolute position (clearing its end-of-file indicator); false on failure.
bool FileSeek(std::FILE* file, int64_t position);

} // namespace platform
