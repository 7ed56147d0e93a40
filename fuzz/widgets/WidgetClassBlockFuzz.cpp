// The data blocks of the widget classes that read chunks of their own (text, text edit, mask,
// rounded rectangle, text image, table, backdrop) over untrusted bytes: the first byte chooses the
// class, the rest is the stream. Whatever was read is then drawn and hit-tested.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CRoRectWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/tables/CTableWidget.h"
#include "fuzz/FuzzSilentBoxes.h"

namespace {

std::unique_ptr<CWidget> Make(uint32_t choice)
{
    switch (choice) {
    case 0: return std::make_unique<CTxWidget>();
    case 1: return std::make_unique<CTxEdWidget>();
    case 2: return std::make_unique<CMaskWidget>();
    case 3: return std::make_unique<CRoRectWidget>();
    case 4: return std::make_unique<CTxImWidget>();
    case 5: return std::make_unique<CTableWidget>();
    default: return std::make_unique<CBackdrop>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    fuzzsupport::SilenceBoxes();
    gCOSMemBlock block(const_cast<uint8_t*>(data + 1), int32_t(size - 1));
    gCMemFile stream(&block);
    std::unique_ptr<CWidget> widget = Make(data[0] % 7);
    if (widget->ReadFromStream(&stream) != 0) return 0;
    if (stream.GetPosition() > int64_t(size - 1)) __builtin_trap();
    CImage target(16, 16);
    const gCRect area{-4, -4, 20, 20};
    (void)widget->Draw(&area, &target, 200);
    const gCPoint p{3, 3};
    (void)widget->HitTestDeep(&p);
    return 0;
}
