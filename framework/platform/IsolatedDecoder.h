#pragma once
// Decoding a TIFF in an isolated helper process. libtiff reads directories and runs codecs of its
// own that no decode budget charged from outside can see, so a picture the painter picks is decoded
// by a small program of ours (kHelperName, beside the program) under hard limits: address space,
// CPU time, file size, no core file. The helper is a sandbox besides: it holds its five descriptors
// alone, cannot gain rights, and once set up may only read its input and write its answer (no open,
// no socket, no new process). Whatever the helper does, the program does not die of the picture: a
// helper that passes a limit, breaks its sandbox, crashes or is killed means the picture is refused.
//
// The wait: a helper that makes no progress (reads nothing, decodes no rows, takes no processor
// time: its main thread's reads and CPU time are seen from outside, its work in the answer) for
// stallMs is ended, however large its picture; one that works, however slowly (a picture on a slow
// share), is ended only at an outer bound far beyond what the largest sound pictures need. After a
// kill the program waits for the helper a moment only: one that cannot be reaped at once (stuck in a
// read no kill interrupts) is reaped later, at a later decode, and the picture refused meanwhile.
// While it waits, the calling thread keeps the program's windows answering (KeepWindowsWhileWaiting).
//
// The road: a stream that reads a file hands the helper a read-only descriptor of that file (its
// descriptor 3; the picture's offset in it is an argument), so a small picture in a large file costs
// what the picture costs; any other stream is copied into a memfd first, sealed against any change.
// The answer is an empty memfd (descriptor 4). The helper starts with an empty environment, in the
// root folder. The helper sizes the answer, writes the pixels and an answer header (below)
// and exits 0. The program reaps it first, then seals the answer against shrinking and growing,
// checks its size with fstat and only then reads the pixels, once, into the caller's rows.
//
// Answer layout (native byte order; helper and program are one build on one machine): 64 bytes of
// header, then width x height pixels of the format, packed, top row first.
//   0 magic kAnswerMagic | 4 result code | 8 width | 12 height | 16 format | 20 dpi x | 24 dpi y |
//   28 1 when the helper's budget was spent | 32 work charged (int64; while the helper decodes, the
//   work done so far, for a progress shown and as a sign of progress) | 40..63 zero
//
// The read's budget goes with it: the helper opens a budget of the least left of the budgets open
// on the calling thread (kDefaultDecodeWork when none) and reports the work it charged, which the
// program then charges to its own budgets.
#include <cstdint>
#include <functional>
#include <string>

#include "framework/platform/ImageCodecs.h"

namespace platform {

struct IsolatedDecodeLimits {
    int64_t memoryBytes = 0; // the helper's address space (its allocator's RSS limit in sanitizer builds)
    int32_t cpuSeconds = 0;
    int32_t deadlineMs = 0; // the outer bound on wall-clock time from the start to the answer
    int32_t stallMs = 0;    // the longest time without progress (0: no such bound)
};

// How a decode in the helper ended; for the program's notice and for tests.
enum class IsolatedOutcome : int32_t {
    kAnswered,    // the helper answered (with pixels or with a codec's refusal)
    kNotDecoded,  // refused before the helper ran: a header that cannot be read, too large, no memory
    kCannotStart, // the helper program could not be started (missing, not executable, not an absolute path)
    kDeadline,    // killed by the program at its outer bound on wall-clock time
    kStalled,     // killed by the program for making no progress for stallMs
    kStopped,     // ended by a signal: a crash, its CPU limit, its memory limit, its sandbox, a kill from outside
    kFailed,      // exited with a code other than 0 (an allocation refused by its limit, typically)
    kBadAnswer,   // exited 0 but its answer is cut short, of the wrong size or malformed
    kLost,        // how it ended could not be learnt (someone else reaped it): never taken for success
};

struct IsolatedDecodeReport {
    IsolatedOutcome outcome = IsolatedOutcome::kNotDecoded;
    int exitCode = -1;       // when it exited
    int signal = 0;          // when a signal ended it
    bool coreDumped = false; // when the signal left a core file
    int64_t cpuMicroseconds = 0; // the processor time the helper took, its own and the system's
    bool reapLater = false;      // killed, but not reaped at once: left for a later decode to reap
};

class IsolatedDecoder {
public:
    // The helper program's file name; it lives in the program's folder.
    static constexpr const char* kHelperName = "tintora-isolated-decoder";
    static constexpr uint32_t kAnswerMagic = 0x57495A54; // "TZIW"
    static constexpr int64_t kAnswerHeaderBytes = 64;

    // helperPath: the absolute path of the helper program (or of a test's stand-in); any other path
    // is refused as a helper that cannot be started.
    explicit IsolatedDecoder(std::string helperPath);

    // The helper beside the running program, or empty when the program's own file cannot be named.
    static std::string HelperBesideProgram();

    // Decodes the TIFF that starts at the stream's position in the helper, under the limits that a
    // picture of the size its header gives needs (LimitsFor). The result codes are those of
    // ImageCodecs::Decode, and say why a helper failed, with the way in report: kCodecTookTooLong
    // for a helper ended for making no progress, at its outer bound or by its CPU limit;
    // kCodecNoMemory for one that ran out of the memory its limit allows; kCodecReadWriteFailed
    // when it could not be started; kCodecBadData for every other way (a crash, its sandbox, an
    // answer that is no answer, a helper whose end is unknown).
    [[nodiscard]] int32_t Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                 IsolatedDecodeReport* report = nullptr) const;
    // The same under limits of the caller's choosing (tests).
    [[nodiscard]] int32_t Decode(CodecStream& stream, PixelFormat want, CodecImage& out,
                                 const IsolatedDecodeLimits& limits, IsolatedDecodeReport* report) const;

    // The limits of a decode into width x height pixels of a TIFF whose first directory's entries
    // hold directoryBytes of data: the picture and working memory for the address space (the file is
    // read where it lies, whatever its length); CPU time with a wide margin for a slow or loaded
    // machine, growing with the pixels; an outer bound on the wait wider still, for a helper that
    // reads its picture (and its directory's data) from a slow share; and, whatever the picture, a
    // few seconds without progress.
    static IsolatedDecodeLimits LimitsFor(int64_t width, int64_t height, int64_t directoryBytes = 0);

    // Reaps, without waiting, the helpers killed earlier that could not be reaped then: the number
    // still left. Every decode does it first.
    static size_t ReapLeftHelpers();

    // What keeps the program's windows answering while a thread waits for a helper: asked when a wait
    // begins (on the waiting thread), it gives what that wait runs every few tens of milliseconds, or
    // nothing where there is nothing to keep (a thread without windows); what it gave is dropped when
    // the wait ends. The keeper before is given back.
    using WaitKeeper = std::function<std::function<void()>()>;
    static WaitKeeper KeepWindowsWhileWaiting(WaitKeeper keeper);

    // The helper's side, run by its main: checks that its parent is the program that started it,
    // sets the limits its arguments give (before it looks at a byte of the picture), closes itself
    // in its sandbox, decodes the TIFF in descriptor 3 and answers in descriptor 4. A test's
    // stand-in misbehaves in beforeSandbox (where it may still start processes and open files) or in
    // inSandbox. Returns the exit code.
    static int ServeChild(int argc, char** argv, const std::function<void()>& beforeSandbox = {},
                          const std::function<void()>& inSandbox = {});

private:
    std::string helperPath_;
};

} // namespace platform
