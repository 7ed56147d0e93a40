#!/usr/bin/env bash
# A painter with a German keyboard: the keys carry the layout's letters, so Ctrl+Z (the key at the
# place of the US Y) undoes a stroke and Ctrl+Y redoes it. The sideways wheel (a tilted wheel or a
# touchpad's sideways swipe, buttons 6 and 7) moves the view left and right, and back.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
command -v setxkbmap >/dev/null 2>&1 || { echo "setxkbmap is not installed: skipped"; exit "$skip"; }
setxkbmap -display "$DISPLAY" de || { echo "the German layout cannot be set"; exit 1; }
setxkbmap -display "$DISPLAY" -query | grep -q '^layout: *de' || { echo "the layout is not German"; exit 1; }

e2e_open_main "$program"
e2e_geometry
. "$(dirname "$0")/../layers/layer_steps.sh"
start_ready
failed=0
fail() { echo "$*"; failed=1; }

settle blank
stroke -80
wait_for painted_row -80 || { echo "the stroke left no paint"; cat "$work/out.log"; exit 1; }
settle painted

e2e_key ctrl+z
if wait_for canvas_is blank; then echo "Ctrl+Z on the German keyboard undoes the stroke"
else fail "Ctrl+Z did not undo: the canvas differs from before the stroke in $(changed blank now) pixels"; fi
e2e_key ctrl+y
if wait_for canvas_is painted; then echo "Ctrl+Y on the German keyboard redoes it"
else fail "Ctrl+Y did not redo: the canvas differs from the painted one in $(changed painted now) pixels"; fi

# Three notches to the right move the view; three to the left bring it back exactly.
xdotool mousemove --sync "$cx" "$cy"
xdotool click --repeat 3 --delay 80 7
away
moved() { canvas_crop now; [ "$(changed painted now)" -gt 500 ]; }
if wait_for moved; then echo "the sideways wheel moves the view"
else fail "the sideways wheel left the view where it was"; fi
xdotool mousemove --sync "$cx" "$cy"
xdotool click --repeat 3 --delay 80 6
away
if wait_for canvas_is painted; then echo "and back the other way"
else fail "the view did not come back: $(changed painted now) pixels differ"; fi

e2e_close
exit "$failed"
