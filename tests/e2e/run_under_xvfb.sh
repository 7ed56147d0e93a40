#!/usr/bin/env bash
# Runs a program (a unit test that needs a display) on a private X server; skipped without one.
# Usage: run_under_xvfb.sh <program> [arguments...]
command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1 || { echo "xvfb-run is not installed: skipped"; exit 77; }
# The desktop libraries behind a real video driver keep a few blocks to the end.
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(dirname "$0")/system-leaks.supp"
exec xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" "$@"
