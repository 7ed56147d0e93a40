#!/usr/bin/env bash
# tz-inspect on files the tests already have: a PNG and a PSD of the same picture read to the same
# pixels, the alpha-blind checksum sees through transparency, a written PNG reads back unchanged, and a
# painting's layer list comes out as its records say.
# Usage: inspect_reads_files.sh <path to tz-inspect> <fuzz corpus folder>
set -u
inspect="$1"
corpus="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
# expect <text> <file>: the output holds the line.
expect() { grep -qxF -- "$1" "$2" || { echo "missing '$1' in:"; cat "$2"; failed=1; }; }
line() { sed -n "s/^$1 //p" "$2"; }

"$inspect" image "$corpus/PngDecodeFuzz/rgb.png" >"$work/png.txt" || failed=1
"$inspect" image "$corpus/PsdReadFuzz/im-rgb.psd" >"$work/psd.txt" || failed=1
expect "size 5 3" "$work/png.txt"
[ "$(line pixels "$work/png.txt")" = "$(line pixels "$work/psd.txt")" ] ||
  { echo "a PNG and a PSD of one picture differ"; failed=1; }

"$inspect" image "$corpus/PngDecodeFuzz/rgba.png" --png-out "$work" >"$work/rgba.txt" || failed=1
expect "transparency 1" "$work/rgba.txt"
[ "$(line pixels "$work/rgba.txt")" != "$(line pixels "$work/png.txt")" ] || { echo "alpha is not counted"; failed=1; }
[ "$(line rgb "$work/rgba.txt")" = "$(line pixels "$work/png.txt")" ] || { echo "the rgb checksum counts alpha"; failed=1; }
"$inspect" image "$work/image.png" >"$work/again.txt" || failed=1
[ "$(line pixels "$work/again.txt")" = "$(line pixels "$work/rgba.txt")" ] || { echo "the written PNG differs"; failed=1; }

"$inspect" painting "$corpus/PaintingFileFuzz/current_markers" >"$work/painting.txt" || failed=1
expect "size 60 50" "$work/painting.txt"
expect "layers 2" "$work/painting.txt"
grep -q '^layer 0 group-end ' "$work/painting.txt" || { echo "the marker entry is missing"; failed=1; }
grep -q '^layer 1 paint visible 0 blend 0 opacity 0.500 ' "$work/painting.txt" ||
  { echo "the paint layer's record was not applied"; cat "$work/painting.txt"; failed=1; }

# A region of an entry that is not a paint layer, and a malformed request.
"$inspect" cells "$corpus/PaintingFileFuzz/current_markers" 0 0 0 10 10 >/dev/null 2>&1
[ $? -eq 1 ] || { echo "cells of a marker did not fail"; failed=1; }
"$inspect" cells "$corpus/PaintingFileFuzz/current_markers" 1 0 0 10 >/dev/null 2>&1
[ $? -eq 2 ] || { echo "a short request was not a usage error"; failed=1; }
exit "$failed"
