// A stand-in for the helper that decodes behind the wall: the helper's own code (its limits, its
// decode, its answer), made to misbehave as TINTORA_DOUBLE_MODE asks once its limits are in force,
// so that the tests see each limit and each failure end a helper through the program's real road.
//   crash     ends on a trap
//   hang      waits for ever, using no CPU (only the deadline ends it)
//   spin      spins for ever (its CPU limit ends it)
//   allocate  takes and touches 512 MiB before it decodes (its memory limit ends it: exit 86)
//   shrink    decodes, then cuts its answer short
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/platform/IsolatedDecoder.h"

int main(int argc, char** argv)
{
    const char* chosen = std::getenv("TINTORA_DOUBLE_MODE");
    const std::string mode = chosen ? chosen : "";
    std::vector<void*> held;
    const int rc = platform::IsolatedDecoder::ServeChild(argc, argv, [&] {
        if (mode == "crash") __builtin_trap();
        if (mode == "hang")
            for (;;) ::pause();
        if (mode == "spin") {
            volatile unsigned long turns = 0;
            for (;;) turns = turns + 1;
        }
        if (mode == "allocate") {
            constexpr size_t kPiece = size_t(16) << 20;
            for (int i = 0; i < 32; ++i) {
                void* piece = std::malloc(kPiece);
                if (!piece) ::_exit(86);
                std::memset(piece, 1, kPiece);
                held.push_back(piece);
            }
        }
    });
    if (mode == "shrink" && rc == 0 && ::ftruncate(4, platform::IsolatedDecoder::kAnswerHeaderBytes + 16) != 0) return 7;
    for (void* piece : held) std::free(piece);
    return rc;
}
