#!/usr/bin/env bash
# The stencil picker in the running program. The toolbox's stencil button opens it on the default
# collection; the built-in ruler is dragged out of it onto the canvas, and a pencil stroke drawn down
# across the ruler stops at its edge: nothing is painted beyond it. The star of the same collection is
# dragged out too and masks the next stroke. A collection made from the picker's menu (its name typed
# into the prompt) is a new folder in the user's collection folder; neither Escape nor that row of the
# menu brings a message box. After a restart the picker opens on the recently used stencils, which
# hold the two stencils used.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on

failed=0
fail() { echo "$*"; failed=1; }
picker=52000
stencil_id=100900
stencil_button=51773
file_cell=52052
ruler_thumb=52090
user_collections="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2/Stencil Collections"

. "$(dirname "$0")/../layers/layer_steps.sh"
count_shown() { awk -v id="$1" '$1 == "widget" && $2 == id && $3 == 1 { n++ } END { print n + 0 }' "$e2e_map"; }
# The n-th stencil on the canvas (in the host layer, widget 7): wx wy ww wh.
stencil_rect() { e2e_widget_rect "$stencil_id:$1"; }
toggle_picker() { e2e_click_widget "$stencil_button"; }
# placed_rect <id> <n>: wx wy ww wh of the n-th shown widget with that id in reading order (left to
# right, then down).
placed_rect() {
  read -r wx wy ww wh <<<"$(awk -v id="$1" '$1 == "widget" && $2 == id && $3 == 1 { print $5, $4, $6, $7 }' \
    "$e2e_map" | sort -n -k1,1 -k2,2 | sed -n "${2}p" | awk '{ print $2, $1, $3, $4 }')"
  [ -n "$wx" ] || { echo "no widget $1 number $2"; cp "$e2e_map" "$work/missing-$1.map"; exit 1; }
}
cell_rect() { placed_rect "$file_cell" "$1"; }
# other_stencil <wx wy ww wh>: the rectangle of a stencil other than the one given.
other_stencil() {
  read -r wx wy ww wh <<<"$(awk -v id="$stencil_id" -v not="$1" '$1 == "widget" && $2 == id && $3 == 1 &&
    $4 " " $5 " " $6 " " $7 != not { print $4, $5, $6, $7; exit }' "$e2e_map")"
  [ -n "$wx" ]
}

# drag_cell <n> <x> <y>: presses on the n-th item cell, moves past the click distance, then on to the
# screen point in steps and lets go there; each step waits until the program has taken it.
drag_cell() {
  local i sx sy points=()
  cell_rect "$1"
  sx=$((wx + ww / 2))
  sy=$((wy + wh / 2))
  points+=("$((sx + 12)),$((sy + 12))")
  for i in $(seq 1 12); do
    points+=("$((sx + 12 + (${2} - sx - 12) * i / 12)),$((sy + 12 + (${3} - sy - 12) * i / 12))")
  done
  e2e_drag_idle 1 "$sx,$sy" "${points[@]}"
}

# pencil_line <x0> <y0> <x1> <y1>: the pencil, and a straight stroke between the points; the key and
# each step of the stroke wait until the program has taken them.
pencil_line() {
  local i steps=30 points=()
  e2e_key_idle 2
  for i in $(seq 1 "$steps"); do points+=("$(($1 + ($3 - $1) * i / steps)),$(($2 + ($4 - $2) * i / steps))"); done
  e2e_drag_idle 1 "$1,$2" "${points[@]}"
  away
}
# painted <x> <y>: some of the pencil's blue (its line is thin and grainy) in the 21 x 21 square around
# a point.
painted() {
  local n
  n="$(convert "$work/screen.png" -crop "21x21+$(($1 - 10))+$(($2 - 10))" +repage -depth 8 txt:- |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | awk '$3 > $1 + 30 { n++ } END { print n + 0 }')"
  [ "$n" -gt 0 ]
}

# ---- The picker opens from the toolbox on the default collection ----
e2e_open_main "$program"
e2e_geometry
wait_for paper_at_centre || { echo "no white paper"; cat "$work/out.log"; exit 1; }
toggle_picker
e2e_wait_map e2e_shown "$picker" || { echo "the stencil button did not open the picker"; cat "$work/out.log"; exit 1; }
e2e_wait_map e2e_shown "$ruler_thumb" || fail "the default collection does not start with the ruler"
cells="$(count_shown "$file_cell")"
echo "the picker shows $cells cells"
[ "$cells" -ge 5 ] || fail "the default collection shows $cells cells, not the ruler and its pictures"
e2e_shot
cp "$work/screen.png" "$work/picker-open.png"

# ---- The ruler dragged onto the canvas stops a stroke at its edge ----
drag_cell 1 "$((cx + 60))" "$((cy - 110))"
e2e_wait_map e2e_shown "$stencil_id" || { echo "no ruler on the canvas after the drag"; cp "$e2e_map" "$work/no-ruler.map"; exit 1; }
e2e_wait_map e2e_shown "$picker" || fail "the picker did not come back after the drag"
stencil_rect 1
# The ruler lies under the point it was dropped at.
{ [ "$wx" -le $((cx + 60)) ] && [ $((wx + ww)) -ge $((cx + 60)) ] && [ "$wy" -le $((cy - 110)) ] &&
  [ $((wy + wh)) -ge $((cy - 110)) ]; } || fail "the ruler is not where it was dropped"
echo "ruler at $wx,$wy size ${ww}x$wh"
ruler="$wx $wy $ww $wh"
toggle_picker
e2e_wait_map e2e_hidden "$picker" || fail "the stencil button did not close the picker"
read -r rx ry rw rh <<<"$ruler"
if [ "$rw" -ge "$rh" ]; then
  # A level ruler: a stroke from above it down across it.
  px=$((rx + rw / 2))
  pencil_line "$px" $((ry - 70)) "$px" $((ry + rh + 70))
  near() { painted "$px" $((ry - 30)); }
  beyond() { ! painted "$px" $((ry + rh + 30)) && ! painted "$px" $((ry + rh + 55)); }
else
  py=$((ry + rh / 2))
  pencil_line $((rx - 70)) "$py" $((rx + rw + 70)) "$py"
  near() { painted $((rx - 30)) "$py"; }
  beyond() { ! painted $((rx + rw + 30)) "$py" && ! painted $((rx + rw + 55)) "$py"; }
fi
ruler_stops() { near && beyond; }
if wait_for ruler_stops; then
  echo "the stroke is painted before the ruler and not beyond it"
else
  fail "the stroke did not stop at the ruler's edge"
fi
cp "$work/screen.png" "$work/ruler-stroke.png"

# ---- The star of the default collection masks the next stroke ----
toggle_picker
e2e_wait_map e2e_shown "$picker" || fail "the picker did not open again"
drag_cell 4 "$((cx - 170))" "$((cy + 110))"
two_stencils() { [ "$(count_shown "$stencil_id")" -ge 2 ]; }
e2e_wait_map two_stencils || { echo "the star was not added"; exit 1; }
other_stencil "$ruler" || { echo "no second stencil"; exit 1; }
echo "star at $wx,$wy size ${ww}x$wh"
star="$wx $wy $ww $wh"
toggle_picker
e2e_wait_map e2e_hidden "$picker"
read -r sx sy sw sh <<<"$star"
scy=$((sy + sh / 2))
pencil_line $((sx - 80)) "$scy" $((sx + sw / 2)) "$scy"
# Inside the star, clear of the pivot handle that stands on its centre.
star_masks() { painted $((sx - 40)) "$scy" && ! painted $((sx + sw / 2 + 20)) $((scy + 25)); }
if wait_for star_masks; then
  echo "the stroke is painted before the star and not inside it"
else
  fail "the star did not mask the stroke"
fi
cp "$work/screen.png" "$work/star-stroke.png"

# ---- A new collection from the picker's menu ----
toggle_picker
e2e_wait_map e2e_shown "$picker" || fail "the picker did not open a third time"
rows_before="$(count_shown 52042)"
# The menu ends without a word, by Escape and by a row alike: no message box (they go to stderr in
# this flow, each a line "[caption] text").
boxes() { grep -c '^\[' "$work/out.log"; }
boxes_before="$(boxes)"
e2e_click_widget 51051
e2e_wait_map e2e_shown 6010 || { echo "the picker's menu did not open"; exit 1; }
e2e_key_idle Escape
e2e_wait_map e2e_hidden 6010 || fail "Escape did not close the picker's menu"
[ "$(boxes)" = "$boxes_before" ] || fail "a message box followed Escape in the picker's menu: $(grep '^\[' "$work/out.log" | tail -1)"
e2e_click_widget 51051
e2e_wait_map e2e_shown 6010 || { echo "the picker's menu did not open"; exit 1; }
# The menu's first row: a new collection.
placed_rect 6010 1
e2e_tap_idle "$((wx + ww / 2))" "$((wy + wh / 2))"
e2e_still
cp "$work/screen.png" "$work/name-prompt.png"
e2e_window_again
e2e_mark
xdotool type --window "$window" --delay 50 "My Shapes"
e2e_wait_idle
e2e_key_idle Return
made() { [ -d "$user_collections/My Shapes" ]; }
if e2e_wait_map made; then echo "the collection folder was made in the support folder"; else fail "no folder $user_collections/My Shapes"; fi
more_rows() { [ "$(count_shown 52042)" -gt "$rows_before" ]; }
e2e_wait_map more_rows || fail "the new collection has no row"
[ "$(boxes)" = "$boxes_before" ] || fail "a message box followed a row of the picker's menu: $(grep '^\[' "$work/out.log" | tail -1)"
e2e_shot
cp "$work/screen.png" "$work/new-collection.png"
e2e_close

# ---- After a restart the recent stencils are the picker's first collection ----
e2e_open_main "$program"
e2e_geometry
wait_for paper_at_centre
toggle_picker
e2e_wait_map e2e_shown "$picker" || { echo "the picker did not open after the restart"; exit 1; }
e2e_wait_map e2e_shown "$ruler_thumb" || fail "the recent stencils do not hold the ruler"
recent="$(count_shown "$file_cell")"
echo "recent cells after the restart: $recent"
[ "$recent" -eq 2 ] || fail "the recent stencils hold $recent cells, not the ruler and the star"
e2e_shot
cp "$work/screen.png" "$work/recent-after-restart.png"
e2e_close
exit "$failed"
