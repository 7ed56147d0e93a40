# Steps shared by the layer and undo flows, sourced after xvfb_session.sh once $window is known and
# e2e_geometry has run: finding the layer panel and its entries in a screenshot, its panel menu, the
# menu bar's layer rows, strokes and crops of the canvas.

shot() { e2e_shot; }
crop() { e2e_crop "$@"; }
changed() { e2e_changed "$@"; }
# like <a> <b> [percent]: how many pixels differ by more than a few levels. The panel lays a faint
# vertical gradient over everything in it, so an entry's picture seen at another height, or in a
# panel of another size, is the same picture only within a few levels.
like() { compare -metric AE -fuzz "${3:-8}%" "$work/$1.png" "$work/$2.png" null: 2>&1 | sed 's/[ .].*//'; }
# The flows turn the widget map on (e2e_map_on before the start): each click, move, key and stroke
# below waits until the program has handled it.
step_click() { e2e_click_idle "$1" "$2"; }
away() { e2e_move_idle "$cx" $((cy + 200)); }
# wait_for <condition...>: screenshots until the condition holds, for up to $wait_limit seconds (20;
# a busy machine takes a second a screenshot); 1 when it never did.
wait_limit=20
wait_for() { e2e_wait_until "$wait_limit" "$@"; }
# menu_key <key>: a key while a menu is open, handled before the next.
menu_key() { e2e_key_idle "$1"; }

paper_at_centre() {
  read -r r g b <<<"$(e2e_channels "$cx" "$cy")"
  [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ]
}

# find_panel: the panel as e2e_find_panel finds it, and the entry geometry: the list starts 14, 22
# into the panel with the top layer's entry; an unnamed entry is 72 px high with its 60 px high
# thumbnail at 30, 5, its visibility toggle (18 px) at 6, 6 and its blend indicator (16 px) 4 px from
# its right edge at y 6. The panel reaches 6 px past the window's right edge, the entries 21 px less
# far than the panel.
find_panel() {
  e2e_find_panel || return 1
  entry_x=$((panel_left + 14))
  entry_width=$((X + WIDTH + 6 - panel_left - 21))
  list_top=$((panel_top + 22))
}
# entries: how many 72 px entries the panel holds; the panel with one entry is $one_entry_height high.
entries() { echo $(((panel_height - one_entry_height + 36) / 72 + 1)); }
# entry_top <n>: the top of the n-th entry from the top of the list (0 = the top layer's).
entry_top() { echo $((list_top + 72 * $1)); }
thumb_crop() { crop "$1" $((entry_x + 30)) $(($(entry_top "$2") + 5)) $((entry_width - 60)) 60; }
# The strip left of the thumbnail, where only the selection highlight changes.
strip_crop() { crop "$1" "$entry_x" "$(entry_top "$2")" 28 72; }
indicator_crop() { crop "$1" $((entry_x + entry_width - 4 - 16)) $(($(entry_top "$2") + 6)) 16 16; }
eye_click() { step_click $((entry_x + 15)) $(($(entry_top "$1") + 15)); away; }
# entry_click <n>: a click right of the n-th entry's thumbnail makes its layer current.
entry_click() { step_click $((entry_x + entry_width - 15)) $(($(entry_top "$1") + 45)); away; }

ready() { paper_at_centre && find_panel; }
# start_ready: waits for white paper on the canvas and the layer panel with one entry.
start_ready() {
  wait_for ready || { echo "no white paper or no layer panel"; cat "$work/out.log"; exit 1; }
  one_entry_height="$panel_height"
  echo "layer panel at $panel_left,$panel_top, $panel_height px high"
}
# wait_entries <n>: until the panel holds n entries; fails the test when it never does.
wait_entries() {
  has_entries() { find_panel && [ "$(entries)" -eq "$1" ]; }
  wait_for has_entries "$1" || { echo "the panel does not show $1 entries: $(entries) ($panel_height px)"; exit 1; }
  echo "the panel shows $1 entries"
}

# panel_menu <row>: opens the panel menu and chooses a row. The menu opens left of the menu button
# (18 px, 4 px from the panel's right edge at y 2) from its bottom, in 22 px rows, the first centred
# 20 px under its top: add layer, merge down, go to the current layer, show it, flatten.
panel_menu() {
  open_menu $((X + WIDTH + 6 - 4 - 9)) $((panel_top + 11)) $((X + WIDTH - 150)) $((panel_top + 25)) 120 60 ||
    { echo "the panel menu did not open"; exit 1; }
  step_click $((X + WIDTH - 60)) $((panel_top + 20 + 20 + 22 * $1))
  away
}
# open_menu <x> <y> <piece x y w h>: clicks at x, y and waits until the piece of the screen where the
# menu opens has changed, so that no later click or key reaches what lies under it.
open_menu() {
  shot
  crop menu_closed "$3" "$4" "$5" "$6"
  step_click "$1" "$2"
  menu_open() { crop menu_now "$3" "$4" "$5" "$6"; [ "$(changed menu_closed menu_now)" -gt 300 ]; }
  wait_for menu_open "$@"
}
# bar_layers: opens the menu bar's third title and its Layers row (the third) with the keys.
bar_layers() {
  # The third title: the menu bar starts right of the colour picker.
  open_menu $((X + 315)) $((Y + 13)) $((X + 291)) $((Y + 30)) 150 80 || { echo "the menu bar did not open"; exit 1; }
  menu_key Down; menu_key Down; menu_key Down
  menu_key Right
}
# layers_menu <row>: the menu bar's third title, its Layers row (the third) and a row of the Layers
# submenu with the keys: add layer, move up, move down, delete, merge down, flatten, take out of
# group, paper, blend mode.
layers_menu() {
  local i
  bar_layers
  for i in $(seq 0 "$1"); do menu_key Down; done
  menu_key Return
  away
}
# blend_menu <row>: the Layers submenu's last row opens the blend modes: normal, darken, lighten, hue,
# saturation, colour, luminosity, multiply, screen, ...
blend_menu() {
  local i
  bar_layers
  menu_key Up
  menu_key Right
  for i in $(seq 0 "$1"); do menu_key Down; done
  menu_key Return
  away
}

# stroke <dy>: a 300 px drag across the canvas's middle, dy below its centre.
stroke() {
  e2e_stroke_idle "$cx" $((cy + $1))
  away
}
# probe_row <dy>: how many of five probes along a stroke's line show the blue paint.
probe_row() {
  local dx painted=0
  for dx in -100 -50 0 50 100; do
    read -r r g b <<<"$(e2e_channels $((cx + dx)) $((cy + $1)))"
    if [ "$r" -le 170 ] && [ "$b" -gt "$r" ]; then painted=$((painted + 1)); fi
  done
  echo "$painted"
}
painted_row() { [ "$(probe_row "$1")" -eq 5 ]; }
paper_row() { [ "$(probe_row "$1")" -eq 0 ]; }
# The canvas piece the strokes cross, 340 x 260 around the centre.
canvas_crop() { crop "$1" $((cx - 170)) $((cy - 130)) 340 260; }
# settle <name>: screenshots until the canvas piece stops changing (wet paint is drawn over a few
# frames), kept as <name>.png.
settle() {
  canvas_crop "$1"
  still() { cp "$work/$1.png" "$work/settling.png"; canvas_crop "$1"; [ "$(changed settling "$1")" = 0 ]; }
  wait_for still "$1" || echo "the canvas kept changing"
}
# canvas_is <name>: the canvas piece equals an earlier one exactly.
canvas_is() { canvas_crop now; [ "$(changed "$1" now)" = 0 ]; }
