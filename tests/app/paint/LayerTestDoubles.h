#pragma once
// Test doubles for the layer classes: a document target that records the messages the layers send
// and, when asked to, pools the grain images handed to it (as the layer stack's texture pool does).
#include <cstdint>
#include <vector>

#include "app/paint/CLayerManager.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gCResourceObject.h"
#include "framework/imaging/CImage8.h"

namespace testsupport {

struct RecordedMessage {
    uint32_t message = 0;
    gCCmdTarget* sender = nullptr;
    int64_t value = 0;
    int32_t isCommand = 0;
};

// Installed as the document target for its lifetime. Declare it before the layers of a test, so
// the pooled images outlive them.
class RecordingDocument : public gCCmdTarget {
public:
    explicit RecordingDocument(bool withPool) : pooling(withPool)
    {
        previous = gGetBackboneTarget();
        gSetBackboneTarget(this);
    }
    ~RecordingDocument() override
    {
        gSetBackboneTarget(previous);
        for (gCResourceObject* r : pool) delete r;
    }

    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        messages.push_back({message, sender, value, isCommand});
        if (message == kMsgAdoptPaperTexture && pooling) {
            auto* r = gMessagePointer<gCResourceObject>(value);
            if (r) {
                r->SetShared(kResourceShared);
                pool.push_back(r);
            }
        }
        if (message == kMsgIsTexturePooled) {
            auto* q = gMessagePointer<TexturePoolQuery>(value);
            if (q) {
                q->pooled = 0;
                for (gCResourceObject* r : pool)
                    if (r == q->image) q->pooled = 1;
            }
        }
        return redrawAnswer;
    }

    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (const RecordedMessage& m : messages) n += m.message == message ? 1 : 0;
        return n;
    }

    bool pooling = false;
    int32_t redrawAnswer = kResultSuccess;
    std::vector<RecordedMessage> messages;
    std::vector<gCResourceObject*> pool;
    gCCmdTarget* previous = nullptr;
};

// An 8-bit image with every pixel from f(x, y).
template <class F>
CImage8* MakeGrain(int32_t w, int32_t h, F&& f)
{
    CImage8* image = new CImage8(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) image->pixels[int64_t(y) * w + x] = uint8_t(f(x, y));
    return image;
}

} // namespace testsupport
