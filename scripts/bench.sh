#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them on one core. Arguments go to every benchmark program
# (for example --benchmark_filter=Memory).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTORA_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)"
for b in build/release/bench/bench_*; do
  echo "== $(basename "$b")"
  taskset -c 0 "$b" --benchmark_filter=-OnThreads "$@"
done
# Renders split into row bands over worker threads are measured on every core, not pinned.
echo "== bench_canvas, all cores"
build/release/bench/bench_canvas --benchmark_filter=OnThreads
# The whole program's own figures: pointer to screen during a stroke and a layer transform drag, and
# idle CPU (bench/e2e).
bench/e2e/stroke_latency.py build/release/bin/tintora
bench/e2e/transform_latency.py build/release/bin/tintora build/release/tools/tz-dense-painting
bench/e2e/idle_cpu.sh build/release/bin/tintora
