#pragma once
// The work the test doubles and fuzz targets grant one decode of an image whose header gives w x h:
// kCodecMostScans walks of it, its sides rounded up to 16 (the tiles decoders may work in). A decode
// is measured by a DecodeBudget of this size: a decoder must stop once it is spent.
#include <cstdint>

#include "framework/imaging/gDecodeWork.h"
#include "framework/platform/ImageCodecs.h"

namespace testsupport {

inline int64_t GrantedDecodeWork(int64_t w, int64_t h)
{
    return platform::kCodecMostScans * gTiledPixels(w, h);
}

} // namespace testsupport
