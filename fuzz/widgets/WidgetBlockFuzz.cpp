// Widget data blocks and effect items over untrusted bytes: the first byte chooses the reader (a
// coloured widget's whole block, or one effect item by its code), the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFourCC.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace {

// Read failures are reported; the fuzzer has no use for the boxes.
class SilentBoxes : public platform::MessageBoxes {
public:
    int32_t Show(const void*, std::string_view, std::string_view, uint32_t) override { return kAnswerOk; }
};

// A coloured widget that keeps attached effects in its places by itself, so that the fuzzer sees
// the readers alone.
class HoldingWidget : public CCoWidget {
public:
    ~HoldingWidget() override
    {
        for (CWidgetEffectBase** group : {effectsUnder, effectsOver, effectsOverlay})
            for (int32_t i = 0; i < kEffectPlaces; ++i) {
                delete group[i];
                group[i] = nullptr;
            }
    }
    int32_t AttachEffectUnder(CWidgetEffectBase* effect, int32_t index, int32_t) override
    {
        return Hold(effectsUnder, effect, index);
    }
    int32_t AttachEffectOver(CWidgetEffectBase* effect, int32_t index, int32_t) override
    {
        return Hold(effectsOver, effect, index);
    }
    int32_t AttachEffectOverlay(CWidgetEffectBase* effect, int32_t index, int32_t) override
    {
        return Hold(effectsOverlay, effect, index);
    }

private:
    int32_t Hold(CWidgetEffectBase** group, CWidgetEffectBase* effect, int32_t index)
    {
        // The factory never hands over a place outside the group.
        if (index < 0 || index >= kEffectPlaces) __builtin_trap();
        delete group[index];
        group[index] = effect;
        effect->owner = this;
        return 0;
    }
};

constexpr uint32_t kItems[] = {gFourCC("shad"), gFourCC("glow"), gFourCC("ctot"), gFourCC("brde"), gFourCC("grdf")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    static SilentBoxes boxes;
    static platform::ScopedService<platform::MessageBoxes> scoped(boxes);

    gCOSMemBlock block(const_cast<uint8_t*>(data + 1), int32_t(size - 1));
    gCMemFile stream(&block);
    const uint32_t choice = data[0] % 6;
    if (choice == 0) {
        // Children name records of the application's resource file, which there is none of here.
        HoldingWidget widget;
        (void)widget.ReadFromStream(&stream);
    } else {
        HoldingWidget owner;
        // An effect that is made belongs to the owner's slot from then on.
        (void)CWidgetEffectBase::CreateFromChunk(kItems[choice - 1], &owner, &stream);
    }
    return 0;
}
