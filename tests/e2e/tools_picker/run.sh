#!/usr/bin/env bash
# Each tool chosen in the tool picker (the move, zoom and rotate tools in the toolbox), in the real
# program on a private X server: the slot shows the tool chosen and the tool's key then changes
# nothing (it is the same tool); a stroke of a painting tool changes the screen in its own band and
# nowhere else; the colour sampler takes the colour under it; the navigation tools move, zoom and
# turn the view.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
. "$(dirname "$0")/../tool_steps.sh"
started=$SECONDS
tools_open "$program"

# diff_but_preview <a> <b>: pixels of the window that differ between two screens, leaving out the
# picker's preview, whose sample stroke is painted afresh whenever a tool is chosen.
diff_but_preview() {
  local px0=$((picker_left + 128 - X)) py0=$((picker_top + 10 - Y))
  convert "$work/$1.ppm" "$work/$2.ppm" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage \
    -fill black -draw "rectangle $px0,$py0 $((px0 + 89)),$((py0 + 129))" \
    -compose difference -composite -separate -evaluate-sequence max -threshold 0 \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# same_tool_by_key <name> <key>: the key of the tool just chosen leaves the window as it was.
same_tool_by_key() {
  key "$2"
  keep "again_$1"
  [ "$(diff_but_preview "chosen_$1" "again_$1")" = 0 ] ||
    { fail "the $1 chosen in the picker is not the tool of '$2'"; evidence "chosen_$1" "again_$1"; }
}

# choose_in_picker <name> <slot> <key>: a click on the slot chooses the tool: the slot shows it
# pressed, the slot of the tool before shows as it did before that tool was chosen.
previous=""
choose_in_picker() {
  keep "before_$1"
  click_slot "$2"
  keep "chosen_$1"
  picker_shows_chosen "$1" "$2" "in slot $2" "after slot $2"
  same_tool_by_key "$1" "$3"
}

choose_in_picker pencil 1 2
stroke_in_band pencil 1
choose_in_picker oil 0 1
stroke_in_band oil 0
choose_in_picker crayon 10 minus
stroke_in_band crayon 2
choose_in_picker chalk 4 5
stroke_in_band chalk 3
choose_in_picker pen 9 0
stroke_in_band pen 4
choose_in_picker knife 2 3
stroke_in_band knife 0
choose_in_picker eraser 11 equal
stroke_in_band eraser 2

# The empty slots choose nothing: the eraser stays the tool.
keep before_empty
for slot in 3 5 6; do click_slot "$slot" handled; done
click_slot 7
keep after_empty
[ "$(diff_but_preview before_empty after_empty)" = 0 ] ||
  { fail "a click on an empty slot changed something"; evidence before_empty after_empty; }

choose_in_picker sampler 8 9
sample_at sampled_paper "$col_centre" "$(band_y 6)"
sample_at sampled_paint "$col_centre" "$(band_y 0)"

# Navigation: the toolbox's buttons choose the tools and show the tool chosen.
navigate() {
  keep "before_$1"
  toolbox_centre "$1"
  click_at "$px" "$py"
  keep "chosen_$1"
  [ "$(toolbox_diff "before_$1" "chosen_$1" "$1")" != 0 ] ||
    { fail "the toolbox does not show the $1 tool chosen"; evidence "before_$1" "chosen_$1"; }
  same_tool_by_key "$1" "$2"
  "nav_$1" "$1_tool"
}
navigate move m
navigate zoom z
navigate rotate r

echo "the flow took $((SECONDS - started)) s"
tools_gallery
e2e_close
exit "$tools_failed"
