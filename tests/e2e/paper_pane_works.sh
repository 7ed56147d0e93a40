#!/usr/bin/env bash
# Starts the real program on a private X server and changes the paper of the painting's layer in the
# paper settings pane, opened from the menu bar (Tools, Layers, "Paper..."): the invert-grain button
# turns the grain over, Escape leaves the canvas as it was, the same change confirmed with the right
# half of the confirm bar reaches the canvas, a listed paper chosen and confirmed with Enter
# becomes the layer's paper, and a grain chosen in the grain picker becomes the layer's grain.
# Usage: paper_pane_works.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

export SDL_AUDIODRIVER=dummy
e2e_open_main "$program"
e2e_geometry

shot() { e2e_shot; }
# Each press, release, key and move waits until the program has handled it.
click() { e2e_click_idle "$1" "$2"; }
key() { e2e_key_idle "$1"; }
away() { e2e_move_idle $((X + WIDTH - 300)) $((Y + HEIGHT - 60)); }
# The canvas's middle, where only the paper shows.
canvas_crop() { e2e_crop "$1" $((cx - 100)) $((cy - 60)) 200 120; }
# wait_for <condition...>: screenshots until the condition holds, for up to 30 s.
wait_for() {
  local attempt
  for attempt in $(seq 1 60); do
    sleep 0.5
    shot wait
    "$@" && return 0
  done
  return 1
}

e2e_require_paper "$cx" "$cy"
# The paper settles once the first painting has been drawn.
canvas_crop before
settled() { canvas_crop now; [ "$(e2e_changed before now)" = 0 ] || { cp "$work/now.png" "$work/before.png"; false; }; }
wait_for settled || echo "the canvas kept changing"

# The pane covers the whole window with its frosted background; its panels stand in a column: the
# paper box (rows of cells x 108 + 153 high), the settings box (130) and the confirm bar (40), 10
# apart, centred on the window's height.
rows=$(((HEIGHT - 130 - 40 - 20 - 263) / 108))
[ "$rows" -lt 1 ] && rows=1
box=$((rows * 108 + 153))
stack=$((box + 130 + 40 + 30))
settings_top=$((Y + HEIGHT / 2 - stack / 2 + box + 10))
bar_top=$((settings_top + 130 + 10))

# open_pane: the Tools title of the menu bar, then its Layers row's submenu and its "Paper..." row
# (the one before the last) with the keys.
open_pane() {
  # The Tools title: the menu bar starts right of the colour picker.
  click $((X + 315)) $((Y + 13))
  key Down; key Down; key Down
  key Right
  key Up; key Up
  shot menu
  key Return
}
# The frosted background blurs the paper's grain away.
pane_shown() { canvas_crop now; [ "$(e2e_changed before now)" -gt 2000 ]; }
pane_gone() { canvas_crop now; [ "$(e2e_changed "$1" now)" -lt 50 ]; }
failed=0

open_pane
wait_for pane_shown || { echo "the paper settings pane did not open"; cat "$work/out.log"; exit 1; }
shot pane
# The settings box's left edge: its panel frame is the first dark column on its middle line.
panel_left="$(convert "$work/screen.png" -crop "${WIDTH}x1+$X+$((settings_top + 65))" +repage -depth 8 txt:- |
  sed -n 's/^\([0-9]*\),0: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
  awk '$2 < 110 && $3 < 110 && $4 < 120 { print $1; exit }')"
echo "settings box at x ${panel_left:-?}, y $settings_top; confirm bar at y $bar_top"
[ -n "$panel_left" ] || { echo "no settings box"; exit 1; }
panel_left=$((X + panel_left))
invert_x=$((panel_left + 152 + 40))
invert_y=$((settings_top + 96 + 12))
# confirm: the right half of the confirm bar, then the pointer off the panes.
confirm() {
  click $((panel_left + 410 * 3 / 4)) $((bar_top + 20))
  away
}

# 1. Invert the grain and cancel with Escape: the canvas keeps its paper.
click "$invert_x" "$invert_y"
away
shot inverted
key Escape
if wait_for pane_gone before; then
  echo "Escape: the canvas is as before"
else
  echo "Escape changed the canvas: $(e2e_changed before now) pixels differ"; failed=1
fi

# 2. Invert again and confirm with the right half of the bar: the grain on the canvas turns over.
open_pane
wait_for pane_shown || { echo "the paper settings pane did not open again"; exit 1; }
click "$invert_x" "$invert_y"
away
confirm
turned() { canvas_crop after; [ "$(e2e_changed before after)" -gt 2000 ]; }
if wait_for turned; then
  echo "confirmed: $(e2e_changed before after) pixels of the paper changed"
else
  echo "the confirmed paper did not reach the canvas: $(e2e_changed before after) pixels differ"; failed=1
fi
shot confirmed

# 3. A listed paper chosen in the pane and confirmed with Enter becomes the layer's paper: the
# samples, sorted by name, put the brown kraft paper in the fourth cell (second row, first column;
# three cells of 130 x 108 to a row, centred in the 410 px box, from 18 px down).
open_pane
wait_for pane_shown || { echo "the paper settings pane did not open a third time"; exit 1; }
box_top=$((settings_top - 10 - box))
click $((panel_left + 10 + 65)) $((box_top + 18 + 108 + 41))
away
key Return
brown() { read -r r g b <<<"$(e2e_channels "$cx" "$cy")"; [ $((r - b)) -gt 40 ] && [ "$r" -gt "$g" ]; }
if wait_for brown; then
  echo "the kraft paper reached the canvas: $r $g $b"
else
  echo "the chosen paper did not reach the canvas: $r $g $b"; failed=1
fi

# 4. A grain chosen in the grain picker and confirmed with the right half of the bar becomes the
# layer's grain. The picker opens with its top-left at the grain button's (80, 20 in the settings
# box, 60 x 40); its third item, the canvas grain, lies at 284, 32 in it (130 x 100).
e2e_still || echo "the canvas kept changing"
cp "$work/screen.png" "$work/shot-kraft.png"
canvas_crop kraft
open_pane
wait_for pane_shown || { echo "the paper settings pane did not open a fourth time"; exit 1; }
click $((panel_left + 80 + 30)) $((settings_top + 20 + 20))
shot; cp "$work/screen.png" "$work/shot-picker.png"
click $((panel_left + 80 + 284 + 65)) $((settings_top + 20 + 32 + 50))
away
confirm
regrained() { canvas_crop now; [ "$(e2e_changed kraft now)" -gt 2000 ]; }
if wait_for regrained; then
  echo "the canvas grain reached the canvas: $(e2e_changed kraft now) pixels changed"
else
  echo "the chosen grain did not reach the canvas: $(e2e_changed kraft now) pixels differ"; failed=1
fi

e2e_close
exit "$failed"
