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
e2e_map_on

e2e_open_main "$program"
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
# step <key> <name> <entries> <what>: the key brings the canvas back to <name> exactly and the panel
# to <entries> entries.
step() {
  e2e_key "$1"
  state_is() { canvas_is "$1" && find_panel && [ "$(entries)" -eq "$2" ]; }
  if wait_for state_is "$2" "$3"; then
    echo "$1: $4"
  else
    fail "$1 ($4): the canvas differs from $2 in $(changed "$2" now) pixels; the panel shows $(entries) entries, $3 expected"
  fi
}

settle blank
paint -80 first
paint 80 second
panel_menu 0
wait_entries 2
wait_for canvas_is second || fail "adding a layer changed the canvas: $(changed second now) pixels differ"
paint 0 third

step ctrl+z second 2 "the stroke on the added layer is undone"
step ctrl+z second 1 "the added layer is removed"
step ctrl+z first 1 "the second stroke is undone"
step ctrl+z blank 1 "the first stroke is undone"
e2e_key ctrl+z
step ctrl+y first 1 "nothing before the first step; the first stroke is back"
step ctrl+y second 1 "the second stroke is back"
step ctrl+y second 2 "the added layer is back"
step ctrl+shift+z third 2 "the stroke on the added layer is back"
e2e_key ctrl+y
step ctrl+z second 2 "nothing after the last step; the last stroke is undone again"
step ctrl+y third 2 "and redoing it"

e2e_close
cells="$(e2e_report_value painted-cells)"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || fail "the current layer holds too few painted cells: ${cells:-none}"
exit "$failed"
