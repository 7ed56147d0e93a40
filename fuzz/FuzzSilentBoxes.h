#pragma once
// Read failures are reported with message boxes; a fuzz target has no use for them.
#include <cstdint>
#include <string_view>

#include "framework/platform/MessageBoxes.h"

namespace fuzzsupport {

class SilentBoxes : public platform::MessageBoxes {
public:
    int32_t Show(const void*, std::string_view, std::string_view, uint32_t) override { return kAnswerOk; }
};

// Installs the silent boxes for the whole run, once.
inline void SilenceBoxes()
{
    static SilentBoxes boxes;
    static platform::ScopedService<platform::MessageBoxes> scoped(boxes);
}

} // namespace fuzzsupport
