#pragma once
// Hard limits a process holds itself to for the rest of its life: a program that works on one file
// from a stranger (the thumbnail host, the TIFF helper) can then never cost the desktop more than a
// sound file needs, whatever a library does with the file inside it. The address space it may map,
// the processor time it may use, the largest file it may write, a deadline on the clock, and no core
// dump.
#include <cstdint>

namespace platform {

struct ProcessLimits {
    int64_t addressSpaceBytes = 0; // 0: not limited
    int32_t cpuSeconds = 0;        // 0: not limited; SIGXCPU ends the process there, SIGKILL a second later
    int32_t deadlineSeconds = 0;   // 0: none; SIGALRM ends the process when it passes
    int64_t fileBytes = 0;         // 0: not limited; a write or a resize past it raises SIGXFSZ
};

// Sets the limits (soft and hard, so that nothing in the process can raise them again; a limit the
// system already holds lower stays, soft or hard) and turns core dumps off. Children the process
// starts inherit all but the deadline. False when one of them could not be set; the others are set
// all the same. Builds with AddressSanitizer, whose shadow memory maps terabytes, leave the address
// space unlimited (AddressSpaceLimitAvailable).
[[nodiscard]] bool HoldProcessToLimits(const ProcessLimits& limits);
// Whether this build can limit a process's address space.
bool AddressSpaceLimitAvailable();

} // namespace platform
