// Layer records from the painting file and the undo history: a paint layer and a group marker each
// read the data as their record.
#include <cstddef>
#include <cstdint>

#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "framework/core/gCMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    for (int pass = 0; pass < 2; ++pass) {
        gCMemFile in;
        if (size && in.WriteBytes(data, uint32_t(size)) != 0) return 0;
        (void)in.Rewind();
        if (pass == 0) {
            CLayer layer;
            (void)layer.SetSize(16, 16);
            (void)layer.Read(&in, UINT64_MAX, nullptr);
        } else {
            CLayerBase marker;
            marker.SetKind(kLayerKindGroupOpen);
            (void)marker.Read(&in, UINT64_MAX, nullptr);
        }
    }
    return 0;
}
