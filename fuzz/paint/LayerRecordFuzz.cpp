// Layer records from the painting file and the undo history: a sized paint layer (whose rows are
// then composited with whatever paper values it read), an unsized paint layer as made for an undo
// replay, and a group marker each read the data as their record.
#include <cstddef>
#include <cstdint>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "framework/core/gCMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static const bool gammaReady = (gInitGammaTable(), true);
    (void)gammaReady;
    for (int pass = 0; pass < 3; ++pass) {
        gCMemFile in;
        if (size && in.WriteBytes(data, uint32_t(size)) != 0) return 0;
        (void)in.Rewind();
        if (pass == 0) {
            constexpr int32_t kSide = 16;
            CLayer layer;
            (void)layer.SetSize(kSide, kSide);
            (void)layer.Read(&in, UINT64_MAX, nullptr);
            CPixel row[kSide] = {};
            for (int32_t y = 0; y < kSide; ++y) (void)layer.CompositeRow(0, y, row, 1.0f, kSide);
        } else if (pass == 1) {
            CLayer fresh;
            (void)fresh.Read(&in, UINT64_MAX, nullptr);
        } else {
            CLayerBase marker;
            marker.SetKind(kLayerKindGroupOpen);
            (void)marker.Read(&in, UINT64_MAX, nullptr);
        }
    }
    return 0;
}
