#include "framework/platform/MessageBoxes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

int32_t StderrMessageBoxes::Show(const void*, std::string_view text, std::string_view caption, uint32_t style)
{
    std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
    std::fflush(stderr);
    switch (style & 0xF) {
    case kYesNo:
    case kYesNoCancel:
        return kAnswerYes;
    default:
        return kAnswerOk;
    }
}

MessageBoxes& MessageBoxes::Real()
{
    // The window-system box arrives with the windowing layer; until then, and whenever
    // TINTORA_MESSAGE_BOXES=stderr asks for it, boxes are written to stderr.
    static StderrMessageBoxes boxes;
    return boxes;
}

} // namespace platform
