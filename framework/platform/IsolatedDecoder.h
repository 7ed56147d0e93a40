#pragma once
// Decoding a TIFF in a helper process, behind a wall. libtiff reads directories and runs codecs of
// its own that no decode budget charged from outside can see, so a picture the painter picks is
// decoded by a small program of ours (kHelperName, beside the program) under hard limits: address
// space, CPU time, no core file, and a wall-clock deadline the program keeps. Whatever the helper
// does, the program does not die of the picture: a helper that passes a limit, crashes or is killed
// means the picture is refused.
//
// The road: the program copies the image's bytes into a memfd (the helper's descriptor 3) and hands
// it an empty memfd for the answer (descriptor 4). The helper sizes the answer, writes the pixels
// and an answer header (below) and exits 0. The program reaps it first, then seals the answer
// against shrinking and growing, checks its size with fstat and only then maps it, so a helper (or
// anything it left behind) that cuts the answer short cannot raise SIGBUS in the program.
//
// Answer layout (native byte order; helper and program are one build on one machine): 64 bytes of
// header, then width x height pixels of the format, packed, top row first.
//   0 magic kAnswerMagic | 4 result code | 8 width | 12 height | 16 format | 20 dpi x | 24 dpi y |
//   28 1 when the helper's budget was spent | 32 work charged (int64) | 40..63 zero
//
// The read's budget goes with it: the helper opens a budget of what is left of the one open on the
// calling thread (kDefaultDecodeWork when none) and reports the work it charged, which the program
// then charges to its own budgets.
#include <cstdint>
#include <functional>
#include <string>

#include "framework/platform/ImageCodecs.h"

namespace platform {

struct IsolatedDecodeLimits {
    int64_t memoryBytes = 0; // the helper's address space (its allocator's RSS limit in sanitizer builds)
    int32_t cpuSeconds = 0;
    int32_t deadlineMs = 0; // wall-clock time from the start to the answer
};

// How a decode behind the wall ended; for the program's notice and for tests.
enum class IsolatedOutcome : int32_t {
    kAnswered,    // the helper answered (with pixels or with a codec's refusal)
    kNotDecoded,  // refused before the helper ran: a header that cannot be read, too large, no memory
    kCannotStart, // the helper program could not be started (missing, not executable, no memory)
    kDeadline,    // killed by the program at the deadline
    kStopped,     // ended by a signal: a crash, its CPU limit, its memory limit, a kill from outside
    kFailed,      // exited with a code other than 0 (an allocation refused by its limit, typically)
    kBadAnswer,   // exited 0 but its answer is cut short, of the wrong size or malformed
};

struct IsolatedDecodeReport {
    IsolatedOutcome outcome = IsolatedOutcome::kNotDecoded;
    int exitCode = -1; // when it exited
    int signal = 0;    // when a signal ended it
};

class IsolatedDecoder {
public:
    // The helper program's file name; it lives in the program's folder.
    static constexpr const char* kHelperName = "tintora-isolated-decoder";
    static constexpr uint32_t kAnswerMagic = 0x57495A54; // "TZIW"
    static constexpr int64_t kAnswerHeaderBytes = 64;

    // helperPath: the full path of the helper program (or of a test's stand-in).
    explicit IsolatedDecoder(std::string helperPath);

    // Decodes the TIFF that starts at the stream's position in the helper, under the limits that a
    // picture of the size its header gives needs (LimitsFor). The result codes are those of
    // ImageCodecs::Decode; every way the helper fails is kCodecBadData, with the way in report.
    [[nodiscard]] int32_t Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                 IsolatedDecodeReport* report = nullptr) const;
    // The same under limits of the caller's choosing (tests).
    [[nodiscard]] int32_t Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                 const IsolatedDecodeLimits& limits, IsolatedDecodeReport* report) const;

    // The limits of a decode of inputBytes of file into width x height pixels: the picture, the
    // file and working memory for the address space; CPU time and a deadline that grow with the
    // pixels, with room for a loaded machine.
    static IsolatedDecodeLimits LimitsFor(int64_t inputBytes, int64_t width, int64_t height);

    // The helper's side, run by its main: sets the limits its arguments give (before it looks at a
    // byte of the picture), decodes the TIFF in descriptor 3 and answers in descriptor 4. afterLimits
    // runs once the limits are in force (a test's stand-in misbehaves there). Returns the exit code.
    static int ServeChild(int argc, char** argv, const std::function<void()>& afterLimits = {});

private:
    std::string helperPath_;
};

} // namespace platform
