// Included by the file that holds a program's entry point. In a build with AddressSanitizer a
// write into a stack frame that has returned is caught whatever options the caller set: the check
// needs asking for, and a plain run of a test program would go without it. An option named in
// ASAN_OPTIONS still wins over this default.
#pragma once

#include "framework/platform/SanitizerBuild.h"

#ifdef TINTORA_ADDRESS_SANITIZER
// Inline and kept, so that a test may include this header beside its program's entry point.
extern "C" inline __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1";
}
#endif
