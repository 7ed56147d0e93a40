#!/usr/bin/env bash
# Runs a program (a unit test that needs a display) on a private X server; skipped without one.
# Usage: run_under_xvfb.sh <program> [arguments...]
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
# The desktop libraries behind a real video driver keep a few blocks to the end.
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(dirname "$0")/system-leaks.supp"
work="$(mktemp -d)"
# The server picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
for n in $(seq 1 600); do
  grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$work/display" || { echo "the X server did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
"$@"
