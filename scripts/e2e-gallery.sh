#!/usr/bin/env bash
# Takes docs/e2e-gallery again: every whole-program flow (label e2e) runs once on a built tree with
# its screenshots kept, and each flow's pictures become the folder of its name. Needs Xvfb, xdotool
# and ImageMagick, as the flows do.
#
#   scripts/e2e-gallery.sh [build folder]   (default: build/release, built with its tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/release}")"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no tests in $build: build it with its tests first"; exit 1; }
out="$PWD/docs/e2e-gallery"
kept="$(mktemp -d)"
trap 'rm -rf "$kept"' EXIT
# Every flow keeps what it took, passed or not; a flow that failed still shows where it stopped, and
# the run says so.
rc=0
E2E_KEEP_ALL=1 E2E_ARTIFACTS="$kept" ctest --test-dir "$build" -L e2e -j "$(nproc)" --timeout 600 || rc=$?
rm -rf "$out"
mkdir -p "$out"
for flow in "$kept"/*/; do
  name="$(basename "$flow")"
  shopt -s nullglob
  pictures=("$flow"*.png)
  shopt -u nullglob
  [ ${#pictures[@]} -gt 0 ] || continue
  mkdir -p "$out/$name"
  cp "${pictures[@]}" "$out/$name/"
done
echo "gallery of $(find "$out" -name '*.png' | wc -l) pictures in $(find "$out" -mindepth 1 -type d | wc -l) flows in $out"
exit $rc
