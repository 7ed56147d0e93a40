#!/usr/bin/env bash
# Stencils in the running program. First flow: the view menu's Stencils > "Add stencil from image..."
# takes a PNG through the file dialog; the stencil shows over the canvas (on screen, and in the widget
# map under the host layer, widget 7); a pencil stroke across it paints on both sides but not under
# it, which shows once the stencils are hidden; the saved painting holds the paint. Second flow:
# Ctrl+Z right after adding a stencil takes it away and Ctrl+Y brings it back where it was; with the
# stencils removed, the same stroke paints more cells than the one the stencil cut. On the way, the
# stencil picker's cells read: their names and a stencil's Hide label stand out at rest.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start

. "$(dirname "$0")/stencil_steps.sh"

# ---- First flow: a stroke across an image stencil ----
e2e_map_on
e2e_open_main "$program"
e2e_geometry
. "$(dirname "$0")/../layers/layer_steps.sh"
wait_for paper_at_centre || { echo "no white paper"; cat "$work/out.log"; exit 1; }
add_stencil
sx=$((wx + ww / 2))
sy=$((wy + wh / 2))
wait_for paper_at_centre
# The stencil is drawn over the paper where it lies.
read -r r g b <<<"$(e2e_channels "$sx" "$sy")"
echo "stencil centre: $r $g $b"
{ [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ]; } && fail "the stencil does not show over the paper"
cp "$work/screen.png" "$work/stencil-shown.png"

# The pencil, and a stroke through the stencil's middle from well left of it to well right of it.
length=$((ww + 160))
pencil_stroke "$((wx - 80))" "$sy"
# Hidden stencils show what lies under them.
stencils_menu 0
e2e_wait_map stencil_gone || fail "hiding the stencils left one shown"
# The pencil's line is thin: a probe looks at the five rows around the stroke's.
blue() {
  local dy
  for dy in -2 -1 0 1 2; do
    read -r r g b <<<"$(e2e_channels "$1" $((sy + dy)))"
    [ "$b" -gt $((r + 30)) ] && return 0
  done
  return 1
}
paper() {
  local dy
  for dy in -2 -1 0 1 2; do
    read -r r g b <<<"$(e2e_channels "$1" $((sy + dy)))"
    [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ] && [ "$b" -le $((r + 30)) ] || return 1
  done
}
stroke_cut() { blue $((wx - 40)) && blue $((wx + ww + 40)) && paper "$sx" && paper $((wx + 12)) && paper $((wx + ww - 12)); }
if wait_for stroke_cut; then
  echo "the stroke is painted left and right of the stencil and not under it"
else
  for x in $((wx - 40)) $((wx + 12)) "$sx" $((wx + ww - 12)) $((wx + ww + 40)); do echo "at $x: $(e2e_channels "$x" "$sy")"; done
  fail "the stroke does not stop at the stencil"
fi
cp "$work/screen.png" "$work/stroke-cut.png"
e2e_answer "$work/cut.tzp"
e2e_key ctrl+s
e2e_wait_dialog 2 || fail "the save dialog was not answered"
e2e_wait_file "$work/cut.tzp" || fail "the painting was not saved"
e2e_close
cut_cells="$(e2e_report_value painted-cells)"
echo "painted cells with the stencil: ${cut_cells:-none}"
[ -n "$cut_cells" ] && [ "$cut_cells" -gt 0 ] || fail "the saved layer holds no paint"
[ -s "$work/cut.tzp" ] || fail "the painting was not saved"

# ---- Second flow: undo and redo of an added stencil ----
e2e_map_on
e2e_open_main "$program"
e2e_geometry
wait_for paper_at_centre || { echo "no white paper"; cat "$work/out.log"; exit 1; }
add_stencil
placed="$wx $wy $ww $wh"
e2e_key ctrl+z
e2e_wait_map stencil_gone && echo "Ctrl+Z: the stencil is gone" || fail "Ctrl+Z left the stencil"
e2e_key ctrl+y
if e2e_wait_map stencil_shown && [ "$wx $wy $ww $wh" = "$placed" ]; then
  echo "Ctrl+Y: the stencil is back at $placed"
else
  fail "Ctrl+Y did not bring the stencil back at $placed (map: $(grep "widget $stencil_id " "$e2e_map"))"
fi
e2e_shot
cp "$work/screen.png" "$work/stencil-back.png"

# The stencil picker's cells read as cells to choose, not as disabled ones: a name under a thumbnail
# stands out from its cell at rest (4.5:1 at least).
picker_cells() { awk '$1 == "widget" && $2 == 52055 && $3 == 1 { f = 1 } END { exit !f }' "$e2e_map"; }
e2e_mark
e2e_key f
e2e_wait_idle
e2e_wait_map picker_cells || fail "F did not open the stencil picker with its cells"
e2e_widget_rect 52055:2
name="$wx $wy $ww $wh"
# The pane fades in: the name reads once it is there.
# shellcheck disable=SC2086
reads() { contrast="$(label_contrast $name)"; [ "$contrast" -ge 450 ]; }
e2e_wait_until 20 reads && echo "a cell's name at rest: contrast $contrast/100" ||
  fail "a picker cell's name does not read at rest (contrast $contrast/100)"
cp "$work/screen.png" "$work/picker-cells.png"
# The row of the stencils on the canvas (the topmost row) shows the stencil with its Hide button,
# whose label reads too.
read -r rx ry rw rh <<<"$(awk '$1 == "widget" && $2 == 52042 && $3 == 1 && (y == "" || $5 < y) { y = $5; r = $4 " " $5 " " $6 " " $7 }
  END { print r }' "$e2e_map")"
click_at $((rx + rw / 2)) $((ry + rh / 2))
hide_label() { awk '$1 == "widget" && $2 == 52089 && $3 == 1 { f = 1 } END { exit !f }' "$e2e_map"; }
e2e_wait_map hide_label || fail "the row of the stencils on the canvas shows no stencil"
e2e_widget_rect 52089
name="$wx $wy $ww $wh"
away
e2e_wait_until 20 reads && echo "a stencil's Hide label: contrast $contrast/100" ||
  fail "a stencil's Hide label does not read (contrast $contrast/100)"
cp "$work/screen.png" "$work/picker-on-canvas.png"
e2e_mark
e2e_key f
e2e_wait_idle

stencils_menu 3
e2e_wait_map stencil_gone || fail "removing all stencils left one shown"
pencil_stroke $((cx - length / 2)) $((Y + 200))
e2e_close
whole_cells="$(e2e_report_value painted-cells)"
echo "painted cells without a stencil: ${whole_cells:-none}"
[ -n "$whole_cells" ] && [ -n "$cut_cells" ] && [ "$whole_cells" -gt "$cut_cells" ] ||
  fail "the stroke the stencil cut painted no fewer cells (${cut_cells:-none}) than a whole one (${whole_cells:-none})"
exit "$failed"
