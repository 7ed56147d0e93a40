// Entry point of every test program: message boxes go to stderr, never to a window.
#include <cstdlib>

#include <gtest/gtest.h>

#include "framework/core/gSanitizerDefaults.h"

// The C library keeps a thread's name-server state until that thread has wholly ended; a program
// that ends while the resolver's worker thread is still winding down would have it reported as a
// leak of ours. Only that allocation of the C library's resolver is left out.
extern "C" const char* __lsan_default_suppressions() { return "leak:__res_context_send\n"; }

int main(int argc, char** argv)
{
    ::setenv("TINTORA_MESSAGE_BOXES", "stderr", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
