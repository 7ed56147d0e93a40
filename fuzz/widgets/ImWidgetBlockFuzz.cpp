// Image widget data blocks over untrusted bytes: the block is read, and the image or list it names
// is searched for in the same bytes; whatever was loaded is then drawn and hit-tested.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/classes/CImWidget.h"

namespace {

// Read failures are reported; the fuzzer has no use for the boxes.
class SilentBoxes : public platform::MessageBoxes {
public:
    int32_t Show(const void*, std::string_view, std::string_view, uint32_t) override { return kAnswerOk; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static SilentBoxes boxes;
    static platform::ScopedService<platform::MessageBoxes> scoped(boxes);

    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    CImWidget widget;
    if (widget.ReadFromStream(&stream) != 0) return 0;
    widget.SetOpaqueThreshold(1);
    CImage target(16, 16);
    const gCRect area{-4, -4, 20, 20};
    (void)widget.Draw(&area, &target, 200);
    const gCPoint p{3, 3};
    (void)widget.HitTestDeep(&p);
    return 0;
}
