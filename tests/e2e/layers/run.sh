#!/usr/bin/env bash
# A user's work with layers: adds a layer from the layer panel's menu, paints on it (only the new
# layer's thumbnail changes), hides and shows it (the canvas comes back exactly), gives it a blend
# mode from the menu bar (its entry shows the indicator, the canvas shows the mode) and back, moves
# it down and up again (the entries' thumbnails follow), and merges it down (one entry left, holding
# the paint).
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on

e2e_open_main "$program"
e2e_geometry
. "$(dirname "$0")/layer_steps.sh"
start_ready
failed=0
fail() { echo "$*"; failed=1; }

# 1. Add a layer from the panel's menu: a second entry on top, which takes the highlight.
strip_crop strip_one 0
panel_menu 0
wait_entries 2
thumb_crop empty_top 0
thumb_crop paper_bottom 1
strip_crop strip_top 0
strip_crop strip_bottom 1
[ "$(like strip_one strip_top)" = 0 ] || fail "the new layer's entry does not carry the highlight"
[ "$(like strip_top strip_bottom)" -gt 50 ] || fail "the first layer's entry is still highlighted"

# 2. Paint on the new layer: its thumbnail shows the stroke, the first layer's stays as it was.
stroke 0
wait_for painted_row 0 || { echo "the stroke left no paint"; cat "$work/out.log"; exit 1; }
settle shown
top_painted() { thumb_crop painted_top 0; [ "$(changed empty_top painted_top)" -gt 50 ]; }
wait_for top_painted || fail "the new layer's thumbnail does not show the stroke"
thumb_crop bottom_now 1
[ "$(changed paper_bottom bottom_now)" = 0 ] || fail "the first layer's thumbnail changed with a stroke on the new layer"

# 3. Hide the new layer: the stroke leaves the canvas and the toggle shows it; show it again: the
# canvas is exactly as before.
eye_crop() { crop "$1" $((entry_x + 6)) $(($(entry_top 0) + 6)) 18 18; }
eye_crop eye_shown
eye_click 0
if wait_for paper_row 0; then
  echo "hidden: the stroke is gone"
  eye_crop eye_hidden
  [ "$(changed eye_shown eye_hidden)" -gt 0 ] || fail "the toggle does not show the hidden state"
else
  fail "the toggle did not hide the layer: $(probe_row 0) of 5 probes show paint"
fi
eye_click 0
wait_for canvas_is shown && echo "shown: the canvas is as before" || fail "the canvas did not come back: $(changed shown now) pixels differ"

# 4. A blend mode from the menu bar: screen (the ninth row) turns the blue over white paper white,
# and the entry shows its blend indicator; normal (the first row) brings both back exactly.
indicator_crop normal_mode 0
blend_menu 8
screened() { canvas_crop now; [ "$(changed shown now)" -gt 2000 ] && paper_row 0; }
wait_for screened && echo "screen: the stroke turned white" || fail "the screen mode did not reach the canvas"
indicator_crop screen_mode 0
[ "$(changed normal_mode screen_mode)" -gt 20 ] || fail "the entry shows no blend indicator"
blend_menu 0
wait_for canvas_is shown && echo "normal: the canvas is as before" || fail "the normal mode did not bring the canvas back: $(changed shown now) pixels differ"
indicator_crop now_mode 0
[ "$(changed normal_mode now_mode)" = 0 ] || fail "the indicator stays with the normal mode"

# 5. Move the painted layer down from the menu bar: the thumbnails trade places and the first layer's
# paper covers the stroke. The current index keeps its number, so the painted layer is chosen in the
# panel before it moves up again, and the canvas comes back exactly.
layers_menu 2
moved_down() { thumb_crop now_bottom 1; [ "$(like painted_top now_bottom)" = 0 ]; }
wait_for moved_down && echo "moved down: the painted entry is below" || fail "the painted layer's entry did not move down"
thumb_crop now_top 0
[ "$(like paper_bottom now_top)" = 0 ] || fail "the first layer's entry did not move up"
wait_for paper_row 0 || fail "the paper of the layer above does not cover the stroke"
entry_click 1
layers_menu 1
moved_up() { thumb_crop now_top 0; [ "$(like painted_top now_top)" = 0 ]; }
wait_for moved_up && echo "moved up: the painted entry is on top" || fail "the painted layer's entry did not move up"
thumb_crop now_bottom 1
[ "$(like paper_bottom now_bottom)" = 0 ] || fail "the first layer's entry did not move down again"
wait_for canvas_is shown || fail "the moves did not bring the canvas back: $(changed shown now) pixels differ"

# 6. Merge the painted layer down from the panel's menu: one entry left, whose thumbnail holds the
# stroke, and the canvas keeps it (the merged cells round to within a few levels).
entry_click 0
panel_menu 1
wait_entries 1
thumb_crop merged 0
[ "$(like paper_bottom merged)" -gt 50 ] || fail "the merged layer's thumbnail shows no stroke"
canvas_crop now
[ "$(like shown now 2)" = 0 ] || fail "merging changed the canvas: $(like shown now 2) pixels differ"

e2e_close
cells="$(e2e_report_value painted-cells)"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || fail "the merged layer holds too few painted cells: ${cells:-none}"
exit "$failed"
