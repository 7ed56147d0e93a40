// A sanitized test program catches a write into a stack frame that has returned even when it is run
// by hand with options of its own, which name nothing about it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/core/gSanitizerDefaults.h"

#ifdef TINTORA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

TEST(SanitizerDefaults, ReturnedFramesAreWatchedWhateverTheCallerSet)
{
#ifndef TINTORA_ADDRESS_SANITIZER
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string asked = options != nullptr ? options : "";
    if (asked.find("detect_stack_use_after_return=0") != std::string::npos) {
        GTEST_SKIP() << "the caller turned the check off by name";
    }
    // Frames move to the side stack only while the check is on.
    EXPECT_NE(__asan_get_current_fake_stack(), nullptr) << "ASAN_OPTIONS=" << asked;
#endif
}
