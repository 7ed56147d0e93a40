#pragma once
// The built-in image codecs, counting the decodes they are asked for and the pixels each image's
// header announces (whether the decode then succeeds or not), while counting is on.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/platform/ImageCodecs.h"

namespace testsupport {

class CountingImageCodecs : public platform::BuiltinImageCodecs {
public:
    [[nodiscard]] int32_t Decode(platform::CodecStream& stream, platform::PixelFormat want,
                                 platform::CodecImage& out) override
    {
        if (counting) {
            ++decodes;
            int32_t w = 0, h = 0;
            if (ReadSize(stream, &w, &h) == 0) pixels += int64_t(w) * int64_t(h);
        }
        return ImageCodecs::Decode(stream, want, out);
    }

    bool counting = true;
    int32_t decodes = 0;
    int64_t pixels = 0;
};

// Passes every message on to target; the codecs count only while a stencil block is handled.
class CountingWhileStencilBlocks : public gCCmdTarget {
public:
    explicit CountingWhileStencilBlocks(gCCmdTarget* to) : target(to) {}
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        if (!target) return 0;
        const bool block = message == kMsgStencilBlock && codecs;
        if (block) codecs->counting = true;
        const int32_t rc = target->OnMessage(message, sender, value, isCommand);
        if (block) codecs->counting = false;
        return rc;
    }
    gCCmdTarget* target = nullptr;
    CountingImageCodecs* codecs = nullptr;
};

} // namespace testsupport
