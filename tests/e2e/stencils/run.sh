#!/usr/bin/env bash
# Stencils in the running program. First flow: the view menu's Stencils > "Add stencil from image..."
# takes a PNG through the file dialog; the stencil shows over the canvas (on screen, and in the widget
# map under the host layer, widget 7); a pencil stroke across it paints on both sides but not under
# it, which shows once the stencils are hidden; the saved painting holds the paint. Second flow:
# Ctrl+Z right after adding a stencil takes it away and Ctrl+Y brings it back where it was; with the
# stencils removed, the same stroke paints more cells than the one the stencil cut.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start

stencil_id=100900
failed=0
fail() { echo "$*"; failed=1; }
# A fully covering stencil image: black is covered.
convert -size 120x90 xc:black "$work/stencil.png" || { echo "no stencil image"; exit 1; }

# stencils_menu <row>: the menu bar's third title, its Stencils row (the sixth) and a row of the
# Stencils menu: hide all, show all, add from image, remove all.
stencils_menu() {
  local i
  open_menu $((X + 315)) $((Y + 13)) $((X + 291)) $((Y + 30)) 150 80 || { echo "the menu bar did not open"; exit 1; }
  for i in 1 2 3 4 5 6; do menu_key Down; done
  menu_key Right
  for i in $(seq 0 "$1"); do menu_key Down; done
  menu_key Return
  away
}
# stencil_shown: the map shows a stencil after the host layer; sets wx wy ww wh.
stencil_shown() {
  awk -v id="$stencil_id" '$1 == "widget" && $2 == 7 { host = 1 } host && $1 == "widget" && $2 == id && $3 == 1 { found = 1 }
    END { exit !found }' "$e2e_map" 2>/dev/null || return 1
  e2e_widget_rect "$stencil_id"
}
stencil_gone() { ! awk -v id="$stencil_id" '$1 == "widget" && $2 == id && $3 == 1 { f = 1 } END { exit !f }' "$e2e_map"; }
wait_map() { local i; for i in $(seq 1 150); do "$@" && return 0; sleep 0.2; done; return 1; }
add_stencil() {
  local calls
  calls="$(e2e_dialog_calls)"
  e2e_answer "$work/stencil.png"
  stencils_menu 2
  wait_map stencil_shown || { echo "no stencil shows after the dialog"; cat "$work/out.log"; cp "$e2e_map" "$work/no-stencil.map"; exit 1; }
  [ "$(e2e_dialog_calls)" -gt "$calls" ] || fail "the file dialog was not asked"
  echo "stencil at $wx,$wy size ${ww}x$wh"
}

# pencil_stroke <x> <y>: the pencil, and a level stroke of $length px from the point to the right.
pencil_stroke() {
  local x
  e2e_key 2
  sleep 0.5
  xdotool mousemove --sync "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.5
  for x in $(seq "$1" 8 $(($1 + length))); do xdotool mousemove "$x" "$2"; sleep 0.03; done
  sleep 0.3
  xdotool mouseup 1
  away
  sleep 1
}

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
wait_map stencil_gone || fail "hiding the stencils left one shown"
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
for i in $(seq 1 300); do [ "$(e2e_dialog_calls)" -ge 2 ] && break; sleep 0.1; done
sleep 2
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
wait_map stencil_gone && echo "Ctrl+Z: the stencil is gone" || fail "Ctrl+Z left the stencil"
e2e_key ctrl+y
if wait_map stencil_shown && [ "$wx $wy $ww $wh" = "$placed" ]; then
  echo "Ctrl+Y: the stencil is back at $placed"
else
  fail "Ctrl+Y did not bring the stencil back at $placed (map: $(grep "widget $stencil_id " "$e2e_map"))"
fi
e2e_shot
cp "$work/screen.png" "$work/stencil-back.png"
stencils_menu 3
wait_map stencil_gone || fail "removing all stencils left one shown"
pencil_stroke $((cx - length / 2)) $((Y + 200))
e2e_close
whole_cells="$(e2e_report_value painted-cells)"
echo "painted cells without a stencil: ${whole_cells:-none}"
[ -n "$whole_cells" ] && [ -n "$cut_cells" ] && [ "$whole_cells" -gt "$cut_cells" ] ||
  fail "the stroke the stencil cut painted no fewer cells (${cut_cells:-none}) than a whole one (${whole_cells:-none})"
exit "$failed"
