#pragma once
// The painting file (.tzp): writing, reading, and reading files of the older product line.
#include <cstdint>

class CEKXBackbone;
class CProjectInfo;
class gCProgress;
class gCStream;

// The first line of every painting file (29 bytes, ending with a blank) and the format version.
inline constexpr const char* kPaintingMakerLine = "Quillmoor Labs Project file. ";
inline constexpr int32_t kPaintingFormatVersion = 0x00020500;

[[nodiscard]] int32_t SavePaintingFile(CEKXBackbone* backbone, const CProjectInfo* request);
[[nodiscard]] int32_t OpenPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request);
[[nodiscard]] int32_t ReadPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request);
[[nodiscard]] int32_t ReadPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length, gCProgress* progress);
[[nodiscard]] int32_t ReadOldPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length);
