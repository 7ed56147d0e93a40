#!/usr/bin/env bash
# Handling a stencil with the pointer in the running program. An image stencil added from the view
# menu is dragged with the right button (it moves by the drag from where it left the 4-pixel square
# round the press), turned by a right drag with Control
# held (its frame turns from landscape to portrait), deleted from its right-click menu (gone from the
# widget map) and brought back by Ctrl+Z where it was; a plain left press on it with the pencil is not
# the stencil's: the stroke that starts on it paints beside it and the stencil stays put.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
. "$(dirname "$0")/../stencils/stencil_steps.sh"

# press_path <button> <modifier or ""> <x,y> <x,y>...: the harness's drag, the key held through it.
press_path() {
  local button="$1" modifier="$2"
  shift 2
  e2e_drag_idle "$button${modifier:+:$modifier}" "$@"
}
# right_drag <x0> <y0> <dx> <dy>: the right button held from a point along a path in ten steps.
right_drag() {
  local i points=()
  for i in $(seq 1 10); do points+=("$(($1 + $3 * i / 10)),$(($2 + $4 * i / 10))"); done
  press_path 3 "" "$1,$2" "${points[@]}"
}
# right_turn <x0> <y0> <radius>: with Control held, the right button from the point a radius right of
# the stencil's centre a quarter round it, clockwise.
right_turn() {
  local i points=()
  for i in $(seq 1 12); do
    points+=("$(awk -v i="$i" -v r="$3" -v x0="$1" -v y0="$2" \
      'BEGIN { a = i / 12 * 3.14159265 / 2; printf "%d,%d", x0 + r * cos(a), y0 + r * sin(a) }')")
  done
  press_path 3 Control_L "$(($1 + $3)),$2" "${points[@]}"
}
# menu_row_last: $mx $my, the centre of the lowest row of the open popup menu (rows are widget 6010).
menu_row_last() {
  local line
  line="$(awk '$1 == "widget" && $2 == 6010 && $3 == 1 && (low == "" || $5 > y) { low = $0; y = $5 } END { print low }' "$e2e_map")"
  [ -n "$line" ] || return 1
  read -r _ _ _ mx my mw mh <<<"$line"
  mx=$((mx + mw / 2))
  my=$((my + mh / 2))
}
# moved_to <x> <y> <w> <h>: the stencil shows with that frame, within 3 pixels.
near() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }
moved_to() { stencil_shown && near "$wx" "$1" && near "$wy" "$2" && near "$ww" "$3" && near "$wh" "$4"; }

# pane_at <x> <y>: the point lies on one of the panes (menu bar, toolbox, colour picker, tool controls,
# tool picker, layer panel).
pane_at() {
  awk -v x="$1" -v y="$2" '$1 == "widget" && $3 == 1 && ($2 == 8000 || $2 == 51700 || $2 == 5000 ||
    $2 == 100800 || $2 == 100700 || $2 == 9000) && x >= $4 && x < $4 + $6 && y >= $5 && y < $5 + $7 { f = 1 }
    END { exit !f }' "$e2e_map"
}
# centre_stencil: the stencil lands where the program chooses, sometimes partly under a pane; a right
# drag from a point of it clear of the panes brings its middle to the window's middle first. The
# pointer's first step goes just past the 4-pixel threshold, 5 pixels, to where the drag counts from,
# so the stencil then moves by the rest of the drag exactly.
centre_stencil() {
  local f gx="" gy="" dx dy i
  for f in "2 2" "1 1" "3 1" "1 3" "3 3"; do
    read -r fx fy <<<"$f"
    gx=$((wx + ww * fx / 4))
    gy=$((wy + wh * fy / 4))
    pane_at "$gx" "$gy" || break
    gx=""
  done
  [ -n "$gx" ] || { echo "the stencil lies under the panes"; exit 1; }
  dx=$((X + WIDTH / 2 - (wx + ww / 2)))
  dy=$((Y + HEIGHT / 2 - (wy + wh / 2)))
  local points=("$((gx + 5)),$gy")
  for i in $(seq 1 10); do points+=("$((gx + 5 + dx * i / 10)),$((gy + dy * i / 10))"); done
  press_path 3 "" "$gx,$gy" "${points[@]}"
  centred() { stencil_shown && near $((wx + ww / 2)) $((X + WIDTH / 2)) && near $((wy + wh / 2)) $((Y + HEIGHT / 2)); }
  e2e_wait_map centred || { echo "the stencil did not come to the window's middle (map: $(grep "widget $stencil_id " "$e2e_map"))"; exit 1; }
}

e2e_map_on
e2e_open_main "$program"
e2e_geometry
. "$(dirname "$0")/../layers/layer_steps.sh"
wait_for paper_at_centre || { echo "no white paper"; cat "$work/out.log"; exit 1; }
add_stencil
centre_stencil
read -r x0 y0 w0 h0 <<<"$wx $wy $ww $wh"
e2e_shot
cp "$work/screen.png" "$work/added.png"

# ---- A right drag moves it by the drag from where it left the 4-pixel square: 5,3 on the way to
# its first step, 8,4 ----
right_drag $((x0 + w0 / 2)) $((y0 + h0 / 2)) 80 40
if e2e_wait_map moved_to $((x0 + 75)) $((y0 + 37)) "$w0" "$h0"; then
  echo "right drag: the stencil moved to $wx,$wy"
else
  fail "the right drag did not move the stencil by 75,37 (map: $(grep "widget $stencil_id " "$e2e_map"))"
fi
e2e_shot
cp "$work/screen.png" "$work/dragged.png"
read -r x1 y1 w1 h1 <<<"$wx $wy $ww $wh"

# ---- A right drag with Control held turns it a quarter ----
right_turn $((x1 + w1 / 2)) $((y1 + h1 / 2)) 100
turned() { stencil_shown && [ "$wh" -gt "$ww" ]; }
if e2e_wait_map turned; then
  echo "Ctrl+right drag: the stencil turned, now ${ww}x$wh"
else
  fail "the Ctrl+right drag did not turn the stencil (map: $(grep "widget $stencil_id " "$e2e_map"))"
fi
e2e_shot
cp "$work/screen.png" "$work/turned.png"
read -r x2 y2 w2 h2 <<<"$wx $wy $ww $wh"

# ---- Its right-click menu deletes it; Ctrl+Z brings it back ----
# Each step waits until the program has taken it: a busy program may show the menu before it takes
# the pointer, and a click it has not seen yet would be lost.
click_at $((x2 + w2 / 2)) $((y2 + h2 / 2)) 3
e2e_wait_map menu_row_last || { echo "no popup menu opened"; cp "$e2e_map" "$work/no-menu.map"; exit 1; }
e2e_shot
cp "$work/screen.png" "$work/menu.png"
echo "the menu's last row at $mx,$my"
click_at "$mx" "$my"
away
e2e_wait_map stencil_gone && echo "the menu's delete took the stencil away" || fail "the menu's delete left the stencil"
e2e_shot
cp "$work/screen.png" "$work/deleted.png"
e2e_key ctrl+z
if e2e_wait_map moved_to "$x2" "$y2" "$w2" "$h2"; then
  echo "Ctrl+Z: the stencil is back at $wx,$wy ${ww}x$wh"
else
  fail "Ctrl+Z did not bring the stencil back at $x2,$y2 ${w2}x$h2 (map: $(grep "widget $stencil_id " "$e2e_map"))"
fi
e2e_shot
cp "$work/screen.png" "$work/undone.png"

# ---- A plain left press on it is the canvas's: the pencil paints from there ----
# The stroke runs from the stencil's lower part (well below the pivot handle on its centre) leftwards,
# away from the panels on the right.
sy=$((y2 + h2 - 30))
e2e_key_idle 2
e2e_move_idle $((x2 + w2 / 2)) "$sy"
e2e_mark
xdotool mousedown 1
for x in $(seq $((x2 + w2 / 2 - 8)) -8 $((x2 - 120))); do
  e2e_mark
  xdotool mousemove "$x" "$sy"
  e2e_wait_pointer "$x" "$sy"
done
e2e_mark
xdotool mouseup 1
e2e_wait_idle
away
blue_beside() {
  local dy
  for dy in -2 -1 0 1 2; do
    read -r r g b <<<"$(e2e_channels $((x2 - 40)) $((sy + dy)))"
    [ "$b" -gt $((r + 30)) ] && return 0
  done
  return 1
}
wait_for blue_beside && echo "the stroke begun on the stencil paints beside it" ||
  fail "a left press on the stencil did not paint"
e2e_wait_map moved_to "$x2" "$y2" "$w2" "$h2" || fail "the left press moved the stencil"
cp "$work/screen.png" "$work/painted.png"
e2e_close
exit "$failed"
