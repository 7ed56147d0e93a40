#!/usr/bin/env bash
# Started where there is no display (a terminal over the network), or with a display named that no
# server answers for, the program says so in one line and ends with a non-zero code, where it once
# waited with no window and no word.
# Usage: no_display.sh <path to tintora>
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER TINTORA_MESSAGE_BOXES XDG_RUNTIME_DIR
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" LANG=C.UTF-8
# run_case <what>: the program started with the environment set now says it has no display, once, and
# ends by itself with a non-zero code; 1 when it did not.
run_case() {
  echo "== $1"
  timeout 120 "$program" </dev/null >"$work/out.log" 2>"$work/err.log"
  local rc=$? lines
  echo "exit code $rc"
  cat "$work/err.log"
  [ "$rc" -ne 124 ] || { echo "the program did not end by itself"; return 1; }
  [ "$rc" -ne 0 ] || { echo "the program ended with 0"; return 1; }
  lines="$(grep -c 'No display was found' "$work/err.log")"
  [ "$lines" -eq 1 ] || { echo "expected the line once, saw it $lines times"; return 1; }
  grep -q 'xvfb-run' "$work/err.log" || { echo "the line does not say how to try it"; return 1; }
}
failed=0
run_case "no display named" || failed=1

# A display that is named but has no server (one that went away, or a mistyped number): the program
# must not carry on with a window system that shows nothing.
n=300
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix; do
  n=$((n + 1))
done
DISPLAY=":$n" run_case "display :$n named, with no server" || failed=1
exit "$failed"
