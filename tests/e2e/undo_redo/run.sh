#!/usr/bin/env bash
# A user's undo and redo with the keys: two strokes on the first layer, a layer added from the layer
# panel's menu and a stroke on it; Ctrl+Z steps back through all four (the canvas exactly as it was
# after each step, the panel losing the added layer's entry), one more Ctrl+Z at the start of the
# history changes nothing; Ctrl+Y and Ctrl+Shift+Z step forward through them again, and one more
# redo at the end changes nothing either. The added layer's cells are counted at the exit.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start

TINTORA_TEST_REPORT="$work/report.txt" "$program" >"$work/out.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora( - .*)?$' 600
e2e_geometry
. "$(dirname "$0")/../layers/layer_steps.sh"
start_ready
failed=0
fail() { echo "$*"; failed=1; }

# paint <dy> <name>: a stroke dy below the centre, kept once settled as <name>.png.
paint() {
  stroke "$1"
  wait_for painted_row "$1" || { echo "the stroke at $1 left no paint"; cat "$work/out.log"; exit 1; }
  settle "$2"
}
# near <name>: the canvas piece equals an earlier one to within one level. A whole redraw, as after a
# layer is added or removed, shades the paper under earlier strokes one level apart from the drawing
# of the strokes themselves; paint and paper differ by far more.
near() { canvas_crop now; [ "$(like "$1" now 1)" = 0 ]; }
# step <key> <name> <entries> <what>: the key brings the canvas back to <name> and the panel to
# <entries> entries.
step() {
  e2e_key "$1"
  if wait_for near "$2"; then
    local off; off="$(changed "$2" now)"
    find_panel && [ "$(entries)" -eq "$3" ] || fail "$1 ($4): the panel shows $(entries) entries, not $3"
    if [ "$off" = 0 ]; then echo "$1: $4, exactly"; else echo "$1: $4, $off pixels one level off"; fi
  else
    fail "$1 ($4): the canvas differs from $2 in $(changed "$2" now) pixels"
  fi
}
# exact <name> <what>: the last step gave the canvas exactly.
exact() { [ "$(changed "$1" now)" = 0 ] || fail "$2 is not exact: $(changed "$1" now) pixels differ"; }

settle blank
paint -80 first
paint 80 second
panel_menu 0
wait_entries 2
settle added
[ "$(like second added 1)" = 0 ] || fail "adding a layer changed the canvas: $(like second added 1) pixels differ"
paint 0 third

step ctrl+z added 2 "the stroke on the added layer is undone"
exact added "undoing the stroke on the added layer"
step ctrl+z added 1 "the added layer is removed"
exact added "removing the added layer"
step ctrl+z first 1 "the second stroke is undone"
step ctrl+z blank 1 "the first stroke is undone"
e2e_key ctrl+z
step ctrl+y first 1 "nothing before the first step; the first stroke is back"
step ctrl+y second 1 "the second stroke is back"
step ctrl+y added 2 "the added layer is back"
step ctrl+shift+z third 2 "the stroke on the added layer is back"
exact third "redoing the stroke on the added layer"
e2e_key ctrl+y
step ctrl+z added 2 "nothing after the last step; the last stroke is undone again"
exact added "undoing the last stroke again"
step ctrl+y third 2 "and redoing it"

e2e_close
cells="$(e2e_report_value painted-cells)"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || fail "the current layer holds too few painted cells: ${cells:-none}"
exit "$failed"
