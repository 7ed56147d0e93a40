#!/usr/bin/env bash
# Sets up, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs="$(nproc)"
# Line tables only (-g1): sanitizer reports keep their files and lines, and the build stays about
# half the size on disk.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DTINTORA_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
# A pointer into a stack frame that has returned is caught only when asked for
# (detect_stack_use_after_return): without it such a write lands in a dead frame unseen. It is added
# to whatever options the caller set; the test programs also carry it themselves.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TINTORA_MESSAGE_BOXES=stderr
# One run for all: the whole-program flows (label e2e) run beside the unit tests and beside each
# other, each on its own X server with its own folders, and each takes two of the -j slots
# (tests/e2e/CMakeLists.txt), so a 2-core machine runs one flow at a time.
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600
