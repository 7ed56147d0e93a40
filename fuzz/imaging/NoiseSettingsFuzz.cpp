// The readers of noise settings and gradients over untrusted bytes: the first byte chooses the
// reader ('nois' chunk, stored gradient, gradient resource items), the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CGradient.h"
#include "framework/imaging/CNoise.h"
#include "framework/platform/MessageBoxes.h"

namespace {

// Read failures of resource items are reported; the fuzzer has no use for the boxes.
class SilentBoxes : public platform::MessageBoxes {
public:
    int32_t Show(const void*, std::string_view, std::string_view, uint32_t) override { return kAnswerOk; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    static SilentBoxes boxes;
    static platform::ScopedService<platform::MessageBoxes> scoped(boxes);

    gCOSMemBlock block(const_cast<uint8_t*>(data + 1), int32_t(size - 1));
    gCMemFile stream(&block);
    switch (data[0] % 3) {
    case 0: {
        CNoise noise;
        (void)noise.Load(&stream);
        (void)noise.gradient.GetTable();
        break;
    }
    case 1: {
        CGradient gradient;
        (void)gradient.Read(&stream);
        uint32_t out = 0;
        (void)gradient.Sample(&out, 7, 5000);
        (void)gradient.GetTable();
        break;
    }
    default: {
        CGradient gradient;
        (void)gradient.ReadItems(&stream);
        (void)gradient.GetTable();
        break;
    }
    }
    if (stream.GetPosition() > int64_t(size - 1)) __builtin_trap();
    return 0;
}
