#!/usr/bin/env bash
# Sets up, builds the optimised program and starts it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINTORA_TESTS=OFF -DTINTORA_BENCH=OFF -DTINTORA_FUZZ=OFF >/dev/null
cmake --build build/release --target tintora
exec build/release/bin/tintora "$@"
