#!/usr/bin/env bash
# Sets up, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs="$(nproc)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DTINTORA_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TINTORA_MESSAGE_BOXES=stderr
# The whole-program tests run one after the other, after the rest, so that they never share the
# machine with the unit tests' own X servers.
status=0
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600 -LE e2e || status=$?
ctest --test-dir build/asan --output-on-failure --timeout 600 -L e2e || status=$?
exit "$status"
