#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (every library instrumented for coverage) and runs
# each for a while.
# Usage: scripts/fuzz.sh [seconds per target] [target name filter]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
filter="${2:-}"
# The longest one input may run, under ASan, before it counts as a finding.
unit_seconds=25
scripts/install-deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -fsanitize=fuzzer-no-link" \
  -DTINTORA_SANITIZE=ON -DTINTORA_TESTS=OFF -DTINTORA_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)"
# A pointer into a stack frame that has returned is caught only when asked for.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_stack_use_after_return=1"
failed=()
for f in build/fuzz/fuzz/fuzz_*; do
  name="$(basename "$f")"; name="${name#fuzz_}"
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  mkdir -p "build/fuzz/corpus/$name"
  echo "== $name"
  # Decoders may legitimately allocate a large image (up to their pixel cap) under ASan's overhead.
  # An input that takes longer than unit_seconds is a finding: a few bytes that buy minutes of work.
  if ! "$f" -max_total_time="$seconds" -timeout="$unit_seconds" -rss_limit_mb=4096 -artifact_prefix="build/fuzz/$name-" \
      "build/fuzz/corpus/$name" "fuzz/corpus/$name"; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that found a problem: ${failed[*]}" >&2
  exit 1
fi
