#!/usr/bin/env bash
# Runs a program (a unit test that needs a display) on a private X server; skipped without one.
# Usage: run_under_xvfb.sh <program> [arguments...]
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
# The desktop libraries behind a real video driver keep a few blocks to the end.
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(dirname "$0")/system-leaks.supp"
work="$(mktemp -d)"
xpid=""
trap 'private_display_stop; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_display.sh"
private_display_start "$work" 640x480x24
"$@"
