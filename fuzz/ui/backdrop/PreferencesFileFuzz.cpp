// The preferences file applied to the main window's backdrop with its interface built from the
// shipped resources: every chunk reaches the backdrop's members and panes (collapsed states, the
// tool controls' and layer stack's places, the pointer styles, the stencil names). The backdrop is
// built once; each input is applied over what the last one left. The backdrop is then drawn.
#include <cstddef>
#include <cstdint>

#include "app/document/CPreferencesFile.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImage.h"
#include "fuzz/FuzzSilentBoxes.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    fuzzsupport::SilenceBoxes();
    static backdropkit::BackdropStage stage;
    static const int32_t built = stage.Build();
    if (built != 0) __builtin_trap();

    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    CPreferencesFile file(stage.backbone, *stage.backdrop);
    (void)file.Apply(stream);
    CImage target(64, 48);
    const gCRect area{0, 0, 1024, 768};
    (void)stage.backdrop->Draw(&area, &target, 255);
    return 0;
}
