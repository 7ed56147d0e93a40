#pragma once
// The built-in image codecs, counting while counting is on: the decodes they are asked for, the pixels
// each image's header announces (what a caller charges, whether the decode then succeeds or not), the
// work the decoders really do (platform::CodecDecodeWork) and the work granted them for those headers
// (GrantedDecodeWork). Each counted decode runs under a DecodeBudget of what it is granted, so the
// work never exceeds it; a decode that succeeds all the same, its budget spent, is counted apart, and
// so is one that goes on charging after its budget was spent (a decoder that walked on).
#include <algorithm>
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gPngSignature.h"
#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/support/DecodeWork.h"

namespace testsupport {

class CountingImageCodecs : public platform::BuiltinImageCodecs {
public:
    [[nodiscard]] int32_t Decode(platform::CodecStream& stream, platform::PixelFormat want,
                                 platform::CodecImage& out) override
    {
        if (!counting) return ImageCodecs::Decode(stream, want, out);
        ++decodes;
        int32_t w = 0, h = 0;
        int64_t granted = 0;
        if (ReadSize(stream, &w, &h) == 0) {
            pixels += int64_t(w) * int64_t(h);
            granted = GrantedDecodeWork(w, h);
        }
        mostWork += granted;
        const platform::DecodeBudget budget(granted);
        const int64_t before = platform::CodecDecodeWork();
        const int32_t rc = ImageCodecs::Decode(stream, want, out);
        work += platform::CodecDecodeWork() - before;
        if (rc == platform::kCodecOk && budget.Spent()) ++overspent;
        if (budget.AskedPastSpent() > 0) ++walkedOn;
        return rc;
    }

    bool counting = true;
    int32_t decodes = 0;
    int64_t pixels = 0;
    int64_t work = 0;
    int64_t mostWork = 0;  // the work granted for those headers
    int32_t overspent = 0; // decodes that succeeded past their budget
    int32_t walkedOn = 0;  // decodes that went on charging after their budget was spent
};

// The built-in codecs as if every image walked its tiled pixels scans times, each walk charged to
// the decode budgets open on the thread (platform::DecodeBudget): after the decode, whatever the
// decoder did not charge itself is charged, and a decode whose charge finds a budget spent fails with
// kCodecBadData and no image, as a decoder stops. A small picture thus costs what a large or
// many-scan one would, without the time its decode takes.
class ChargingImageCodecs : public CountingImageCodecs {
public:
    explicit ChargingImageCodecs(int64_t walks) : scans(walks) {}
    [[nodiscard]] int32_t Decode(platform::CodecStream& stream, platform::PixelFormat want,
                                 platform::CodecImage& out) override
    {
        int32_t w = 0, h = 0;
        const bool sized = ReadSize(stream, &w, &h) == 0;
        platform::DecodeBudget* budget = platform::DecodeBudget::Current();
        const int64_t before = budget ? budget->Left() : 0;
        int32_t rc = CountingImageCodecs::Decode(stream, want, out);
        const int64_t charged = budget ? before - budget->Left() : 0;
        const int64_t rest = sized ? std::max<int64_t>(scans * gTiledPixels(w, h) - charged, 0) : 0;
        if (!platform::ChargeDecodeWork(rest) && rc == platform::kCodecOk) {
            out = platform::CodecImage{};
            rc = platform::kCodecBadData;
        }
        return rc;
    }
    int64_t scans = 1;
};

// The built-in codecs, noting every call that hands them a picture other than a PNG (by its first
// bytes): a reader that takes PNG alone makes none.
class PngOnlyWatch : public CountingImageCodecs {
public:
    bool Identify(platform::CodecStream& stream, platform::CodecId* format) override
    {
        Note(stream);
        return CountingImageCodecs::Identify(stream, format);
    }
    [[nodiscard]] int32_t ReadSize(platform::CodecStream& stream, int32_t* width, int32_t* height) override
    {
        Note(stream);
        return CountingImageCodecs::ReadSize(stream, width, height);
    }
    [[nodiscard]] int32_t Decode(platform::CodecStream& stream, platform::PixelFormat want,
                                 platform::CodecImage& out) override
    {
        Note(stream);
        return CountingImageCodecs::Decode(stream, want, out);
    }

    int32_t foreign = 0; // calls with a picture other than a PNG

private:
    void Note(platform::CodecStream& stream)
    {
        if (!gIsPngCodecStream(stream)) ++foreign;
    }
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

// The built-in codecs as if no header could be read: every size read fails, and the decodes asked
// for are counted (a road must not decode a picture whose size it does not know).
class HeaderlessImageCodecs : public platform::BuiltinImageCodecs {
public:
    [[nodiscard]] int32_t ReadSize(platform::CodecStream&, int32_t* width, int32_t* height) override
    {
        if (width) *width = 0;
        if (height) *height = 0;
        return platform::kCodecBadData;
    }
    [[nodiscard]] int32_t Decode(platform::CodecStream& stream, platform::PixelFormat want,
                                 platform::CodecImage& out) override
    {
        ++decodes;
        return ImageCodecs::Decode(stream, want, out);
    }
    int32_t decodes = 0;
};

// The built-in codecs, every decode refused with the result given (the size reader answers as ever):
// what a road passes up of a decoder's reason.
class RefusingImageCodecs : public platform::BuiltinImageCodecs {
public:
    explicit RefusingImageCodecs(int32_t result) : rc(result) {}
    [[nodiscard]] int32_t Decode(platform::CodecStream&, platform::PixelFormat, platform::CodecImage& out) override
    {
        out = platform::CodecImage{};
        return rc;
    }
    int32_t rc;
};

// The reasons a decode may give for its refusal, each of which a road passes up as it is.
inline constexpr int32_t kDecodeRefusals[] = {platform::kCodecNoMemory, platform::kCodecTookTooLong,
                                              platform::kCodecTooLarge, platform::kCodecReadWriteFailed,
                                              platform::kCodecBadData};

} // namespace testsupport
