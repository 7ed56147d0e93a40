#!/usr/bin/env bash
# Started where there is no display (a terminal over the network), the program says so in one line
# and ends with a non-zero code, where it once waited with no window and no word.
# Usage: no_display.sh <path to tintora>
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER TINTORA_MESSAGE_BOXES XDG_RUNTIME_DIR
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" LANG=C.UTF-8
timeout 120 "$program" </dev/null >"$work/out.log" 2>"$work/err.log"
rc=$?
echo "exit code $rc"
cat "$work/err.log"
[ "$rc" -ne 124 ] || { echo "the program did not end by itself"; exit 1; }
[ "$rc" -ne 0 ] || { echo "the program ended with 0"; exit 1; }
lines="$(grep -c 'No display was found' "$work/err.log")"
[ "$lines" -eq 1 ] || { echo "expected the line once, saw it $lines times"; exit 1; }
grep -q 'xvfb-run' "$work/err.log" || { echo "the line does not say how to try it"; exit 1; }
exit 0
