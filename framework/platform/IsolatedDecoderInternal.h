#pragma once
// What the program and its TIFF helper share (IsolatedDecoder.h): the descriptors, the arguments and
// the answer's header.
#include <cstddef>
#include <cstdint>

#include "framework/platform/ImageCodecs.h"
#include "framework/platform/IsolatedDecoder.h"

namespace platform::isolated {

constexpr int kInputDescriptor = 3;
constexpr int kAnswerDescriptor = 4;
// The helper's arguments after its name: the pixel format wanted, the work its budget holds, its
// address space, its CPU seconds, the program's process id and the picture's offset in descriptor 3.
constexpr int kArgumentCount = 7;
// The exit code of a helper that ran out of memory where it could not answer so.
constexpr int kExitNoMemory = 9;
// The largest answer a helper may write: the largest picture the decoders make. Its file-size limit.
constexpr int64_t kMostAnswerBytes = IsolatedDecoder::kAnswerHeaderBytes + kCodecMaxPixels * 4;

struct Answer {
    uint32_t magic = 0;
    int32_t result = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t dpiX = 0;
    int32_t dpiY = 0;
    int32_t spent = 0;
    int64_t work = 0;
    uint8_t reserved[24] = {};
};
static_assert(sizeof(Answer) == IsolatedDecoder::kAnswerHeaderBytes, "the answer header is 64 bytes");

// While the helper decodes, the answer's work field holds the work done so far (native int64), so
// that the program can move a progress it shows; the finished header replaces it. The helper writes
// it each time the work has grown by kProgressStep.
constexpr int64_t kProgressOffset = 32;
constexpr int64_t kProgressStep = int64_t(1) << 18;
static_assert(offsetof(Answer, work) == kProgressOffset, "the work field is where progress stands");

} // namespace platform::isolated
