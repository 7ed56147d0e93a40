#!/usr/bin/env bash
# A painter with a German keyboard: the keys carry the layout's letters, so Ctrl+Z (the key at the
# place of the US Y) undoes a stroke and Ctrl+Y redoes it. The sideways wheel (a tilted wheel or a
# touchpad's sideways swipe, buttons 6 and 7) moves the view left and right, and back. An X server
# that keeps its own keymap whatever it is asked cannot show the keyboard part, which is then left out.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
# german_keys: the key at the US Y place (<AD06>) carries z.
german_keys() { xkbcomp "$DISPLAY" - 2>/dev/null | grep -A2 'key <AD06>' | grep -q 'symbols\[Group1\]= \[ *z,'; }
e2e_mark
e2e_open_main "$program"
e2e_geometry
e2e_wait_idle 60
# The layout is set while the program holds the server: an X server with no client left resets its
# keymap, which would undo a layout set before the start. The keymap change reaches the program
# ahead of any key sent after it.
keyboard=0
if command -v setxkbmap >/dev/null 2>&1 && command -v xkbcomp >/dev/null 2>&1; then
  setxkbmap -display "$DISPLAY" de 2>/dev/null
  if german_keys; then keyboard=1; else echo "this X server keeps its keymap: the German keyboard part is left out"; fi
else
  echo "setxkbmap or xkbcomp is missing: the German keyboard part is left out"
fi
. "$(dirname "$0")/../layers/layer_steps.sh"
start_ready
failed=0
fail() { echo "$*"; failed=1; }

settle blank
stroke -80
wait_for painted_row -80 || { echo "the stroke left no paint"; cat "$work/out.log"; exit 1; }
settle painted

if [ "$keyboard" = 1 ]; then
  e2e_key_idle ctrl+z
  if wait_for canvas_is blank; then echo "Ctrl+Z on the German keyboard undoes the stroke"
  else fail "Ctrl+Z did not undo: the canvas differs from before the stroke in $(changed blank now) pixels"; fi
  e2e_key_idle ctrl+y
  if wait_for canvas_is painted; then echo "Ctrl+Y on the German keyboard redoes it"
  else fail "Ctrl+Y did not redo: the canvas differs from the painted one in $(changed painted now) pixels"; fi
fi

# With the wheel set to scroll the canvas (Edit, Options, "Mouse wheel scrolls the canvas": the third
# row from the end), three notches to the right move the view; three to the left bring it back exactly.
e2e_click_widget 8022:3
for key in Up Right Up Up Up Return; do menu_key "$key"; done
away
settle painted
# wheel <button>: three notches over the canvas's centre; waits until the program has handled input
# after them.
wheel() {
  e2e_move_idle "$cx" "$cy"
  e2e_mark
  xdotool click --repeat 3 --delay 80 "$1"
  e2e_wait_idle
}
wheel 7
away
moved() { canvas_crop now; [ "$(changed painted now)" -gt 500 ]; }
if wait_for moved; then echo "the sideways wheel moves the view"
else fail "the sideways wheel left the view where it was"; fi
wheel 6
away
if wait_for canvas_is painted; then echo "and back the other way"
else fail "the view did not come back: $(changed painted now) pixels differ"; fi

e2e_close
exit "$failed"
