#!/usr/bin/env bash
# Starts the real program on a private X server and works the layer panel at the right edge: the
# panel menu's first row adds a layer (the panel gains an entry), a click on an entry makes its layer
# current (the highlight moves), a stroke paints on the upper layer, its visibility toggle hides it
# (the paint leaves the canvas) and shows it again (the canvas comes back exactly), its information
# button opens the layer information pane whose blend-mode menu gives it another mode (the pane and
# the entry's blend indicator show it), and the panel menu's merge down joins it to the layer below
# (the panel loses an entry, the stroke stays).
# Usage: layer_panel_works.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

export SDL_AUDIODRIVER=dummy
e2e_mark
e2e_open_main "$program"
e2e_geometry
e2e_wait_idle 60

channels() { e2e_channels "$@"; }
shot() { e2e_shot; }
crop() { e2e_crop "$@"; }
changed() { e2e_changed "$@"; }
# wait_for <condition...>: screenshots until the condition holds, for up to 30 s; 1 when it never did.
wait_for() { e2e_wait_until 30 "$@"; }
# Each press, release and key waits until the program has handled it.
click() { e2e_click_idle "$1" "$2"; }
key() { e2e_key_idle "$1"; }
paper_at_centre() {
  read -r r g b <<<"$(channels "$cx" "$cy")"
  [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ]
}
# find_panel: panel_top, panel_left and panel_height of the layer panel (see e2e_find_panel).
find_panel() { e2e_find_panel; }
ready() { paper_at_centre && find_panel; }

wait_for ready || { echo "no white paper or no layer panel"; cat "$work/out.log"; exit 1; }
echo "layer panel at $panel_left,$panel_top, $panel_height px high"
# panel_menu <row>: opens the panel menu and chooses a row. The menu opens left of the menu button
# (18 px, 4 px from the panel's right edge at y 2) from its bottom, in 22 px rows, the first centred
# 20 px under its top: add layer, merge down, go to the current layer, show it, flatten.
panel_menu() {
  click $((X + WIDTH + 6 - 4 - 9)) $((panel_top + 11))
  click $((X + WIDTH - 60)) $((panel_top + 20 + 20 + 22 * $1))
  away
}
away() { e2e_move_idle "$cx" $((cy + 200)); }

failed=0
# 1. The panel menu's first row adds a layer: the panel gains an entry.
height_before="$panel_height"
panel_menu 0
taller() { find_panel && [ "$panel_height" -ge $((height_before + 50)) ]; }
if wait_for taller; then
  echo "the panel gained an entry: $height_before px high, now $panel_height"
else
  echo "the panel did not gain an entry: $height_before px high, now $panel_height"; cat "$work/out.log"; exit 1
fi
echo "layer panel at $panel_left,$panel_top, $panel_height px high"
# The entry list starts 14, 22 into the panel with the top layer's entry; an entry without a name is
# 72 px high (the 60 px thumbnail at 30, 5). In an entry the visibility toggle is the 18 px square at
# 6, 6, the information button the 16 px square at 7, 30, the blend indicator the 16 px square 4 px
# from its right edge at y 6. The panel reaches 6 px past the window's right edge, the entries 21 px
# less far than the panel.
entry_x=$((panel_left + 14))
entry_width=$((X + WIDTH + 6 - panel_left - 21))
top_y=$((panel_top + 22))
bottom_y=$((top_y + 72))
eye_x=$((entry_x + 15))
eye_y=$((top_y + 15))
info_x=$((entry_x + 15))
info_y=$((top_y + 38))

# Each entry's strip left of its thumbnail, where only the highlight changes.
strips() { crop "$1_top" "$entry_x" "$top_y" 28 72; crop "$1_bottom" "$entry_x" "$bottom_y" 28 72; }
strips first

# 2. A click on an entry, right of its thumbnail, makes its layer the current one: the highlight
# moves to the lower entry, then back to the upper one.
# moved <from> <to>: both strips changed between two states.
moved() { strips "$2"; [ "$(changed "$1_top" "$2_top")" -gt 50 ] && [ "$(changed "$1_bottom" "$2_bottom")" -gt 50 ]; }
click $((entry_x + entry_width - 15)) $((bottom_y + 45))
away
wait_for moved first lower_current || { echo "the highlight did not move to the lower entry clicked"; failed=1; }
click $((entry_x + entry_width - 15)) $((top_y + 45))
away
wait_for moved lower_current upper_current || { echo "the highlight did not move to the upper entry clicked"; failed=1; }

# 3. A stroke on the upper layer, as in the stroke test.
e2e_stroke_idle "$cx" "$cy"
away

# probe_stroke: how many of five probes along the drag show the blue paint.
probe_stroke() {
  local dx painted=0
  for dx in -100 -50 0 50 100; do
    read -r r g b <<<"$(channels $((cx + dx)) "$cy")"
    if [ "$r" -le 170 ] && [ "$b" -gt "$r" ]; then painted=$((painted + 1)); fi
  done
  echo "$painted"
}
paint_along_stroke() { [ "$(probe_stroke)" -eq 5 ]; }
paper_along_stroke() { [ "$(probe_stroke)" -eq 0 ]; }
stroke_crop() { crop "$1" $((cx - 170)) $((cy - 40)) 340 80; }
eye_crop() { crop "$1" $((eye_x - 9)) $((eye_y - 9)) 18 18; }

wait_for paint_along_stroke || { echo "the stroke left no paint"; cat "$work/out.log"; exit 1; }
# The picture that must come back: the stroke once it has settled.
still() { cp "$work/now.png" "$work/shown.png" 2>/dev/null; stroke_crop now; [ "$(changed shown now)" = 0 ]; }
stroke_crop now
wait_for still || echo "the canvas kept changing after the stroke"
eye_crop eye_shown

# 4. The visibility toggle hides the layer: the stroke's paint leaves the canvas.
click "$eye_x" "$eye_y"
away
if wait_for paper_along_stroke; then
  echo "hidden: the stroke is gone"
  eye_crop eye_hidden
  [ "$(changed eye_shown eye_hidden)" -gt 0 ] || { echo "the toggle does not show the hidden state"; failed=1; }
else
  echo "the toggle did not hide the layer: $(probe_stroke) of 5 probes still show paint"; failed=1
fi

# A second click shows it again, exactly as before.
click "$eye_x" "$eye_y"
away
back() { stroke_crop back; [ "$(changed shown back)" = 0 ]; }
if wait_for back; then
  echo "shown: the canvas is as before"
else
  echo "the canvas did not come back: $(changed shown back) pixels differ"; failed=1
fi

# 5. The information button opens the layer information pane to the left of the panel: its right
# edge 4 px left of the panel, its opacity row (24 px at y 40) level with the button. Its blend row's
# bar (22 px high, 1 px into the row at y 70) reaches the pane's right edge; the bar opens the
# blend-mode menu under it (pushed up as far as the window needs), whose second row is "Darken",
# chosen with the keys. The entry then shows its blend indicator.
pane_right=$((panel_left - 4))
pane_top=$((info_y - 52))
blend_x=$((pane_right - 25))
blend_y=$((pane_top + 82))
pane_crop() { crop "$1" $((pane_right - 170)) "$pane_top" 160 100; }
blend_crop() { crop "$1" $((pane_right - 90)) $((pane_top + 71)) 90 22; }
menu_crop() { crop "$1" $((blend_x - 60)) $((pane_top + 100)) 100 60; }
indicator_crop() { crop "$1" $((entry_x + entry_width - 4 - 16)) $((top_y + 6)) 16 16; }
shot
pane_crop no_pane
menu_crop no_menu
indicator_crop normal
click "$info_x" "$info_y"
pane_open() { pane_crop pane; [ "$(changed no_pane pane)" -gt 1000 ]; }
if wait_for pane_open; then
  echo "the information pane opened"
  blend_crop blend_before
  click "$blend_x" "$blend_y"
  menu_open() { menu_crop menu; [ "$(changed no_menu menu)" -gt 500 ]; }
  if wait_for menu_open; then
    away
    key Down; key Down; key Return
    mode_shown() { blend_crop blend_after; [ "$(changed blend_before blend_after)" -gt 20 ]; }
    wait_for mode_shown || { echo "the blend bar still shows the old mode"; failed=1; }
  else
    echo "the blend-mode menu did not open"; failed=1
  fi
  key Escape
  pane_closed() { pane_crop pane; [ "$(changed no_pane pane)" -lt 50 ]; }
  wait_for pane_closed || { echo "Escape did not close the information pane"; failed=1; }
  indicated() { indicator_crop darken; [ "$(changed normal darken)" -gt 20 ]; }
  wait_for indicated || { echo "the entry shows no blend indicator"; failed=1; }
else
  echo "the information button did not open the information pane"; failed=1
fi

# 6. The panel menu's merge down joins the upper layer, the current one, to the layer below: the
# panel loses an entry and the stroke stays.
find_panel
height_before="$panel_height"
panel_menu 1
shorter() { find_panel && [ "$panel_height" -le $((height_before - 50)) ]; }
if wait_for shorter; then
  echo "the panel lost an entry: $height_before px high, now $panel_height"
else
  echo "the panel did not lose an entry: $height_before px high, now $panel_height"; failed=1
fi
wait_for paint_along_stroke || { echo "the stroke left the canvas with the merge"; failed=1; }

e2e_close
cat "$work/report.txt" 2>/dev/null || { echo "no report"; exit 1; }
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt")"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the layer holds too few painted cells: ${cells:-none}"; failed=1; }
exit "$failed"
