#pragma once
// The swatch list block (chunk 0xFF00308F of painting files) and swatch files (a header line and one
// such chunk).
#include <cstdint>

#include "app/document/CSwatchInfo.h"

class gCStream;

inline constexpr uint32_t kSwatchChunkId = 0xFF00308Fu;

[[nodiscard]] int32_t WriteSwatches(const CSwatchList& list, gCStream* stream);
[[nodiscard]] int32_t ReadSwatches(CSwatchList& list, gCStream* stream);
[[nodiscard]] int32_t SaveSwatchFile(const CSwatchList& list, gCStream* stream);
[[nodiscard]] int32_t LoadSwatchFile(CSwatchList& list, gCStream* stream);
