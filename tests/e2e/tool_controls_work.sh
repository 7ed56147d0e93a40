#!/usr/bin/env bash
# Starts the real program on a private X server and changes a property of the current tool (the oil
# paint's auto-clean switch) with a click on its toggle in the tool controls pane at the left edge:
# the toggle's state text changes in a screenshot, stays changed, and a second click turns it back.
# Usage: tool_controls_work.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

export SDL_AUDIODRIVER=dummy
e2e_mark
e2e_open_main "$program"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"

# The pane starts centred on the window's height as an empty 92-pixel pane and keeps its top when
# the oil paint's six controls (three 80-pixel dials, two 40-pixel toggles, the reset button) fill
# it, unless it would then reach below the window. Its controls stand from the window's left edge.
pane_height=$((4 + 3 * 85 + 2 * 45 + 5 + 22 + 8))
top=$((HEIGHT / 2 - 46))
# The pane keeps above the tool picker (172 high) in the bottom left corner.
picker_height=172
[ $((top + pane_height)) -gt $((HEIGHT - picker_height)) ] && top=$((HEIGHT - picker_height - pane_height))
[ "$top" -lt 0 ] && top=0
# The first toggle (auto clean): its state button is 18 pixels under its top, 22 high.
toggle_top=$((top + 4 + 3 * 85))
click_x=$((X + 15))
click_y=$((Y + toggle_top + 18 + 11))
crop="60x30+$((click_x - 15))+$((click_y - 15))"
echo "pane top $top, toggle button at $click_x,$click_y"

# shot <name>: the light text of the toggle's state button ("Off" or "On"), as a mask of the pixels
# whose blue is high: the button's face (dark at rest, orange under the pointer) drops out.
shot() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "$crop" +repage -channel B -separate +channel -threshold 70% "$work/$1.png"
}
# differ <a> <b>: 0 when the two crops differ in more than a few pixels.
differ() {
  local n
  n="$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | sed 's/ .*//')"
  echo "pixels changed between $1 and $2: $n"
  [ "${n%.*}" -gt 10 ]
}

# The pane needs the first painting and the tool selection: wait until the program has gone idle
# with the pointer over the toggle, and the screen has stopped changing (the hover tween).
e2e_wait_idle 60
e2e_move_idle "$click_x" "$click_y"
settle() { e2e_still; shot "$1"; }
settle before
e2e_pixel "$click_x" "$click_y"

# click: the press and the release wait until the program has handled them, then the screen until
# it has stopped changing.
click() { e2e_click_idle "$click_x" "$click_y"; e2e_still; }
# until_differs <a> <b> / until_same <a> <b>: screenshots (crop <b>) until it differs from / equals
# crop <a>, for up to 10 s.
until_differs() { e2e_wait_until 10 eval "shot $2; differ $1 $2"; }
until_same() { e2e_wait_until 10 eval "shot $2; ! differ $1 $2"; }

failed=0
click
until_differs before after || { echo "the toggle does not show the change"; failed=1; }
# The change stays: the pane ignores the echo of its own property message, which the program handled
# before it went idle after the click.
settle later
differ after later && { echo "the toggle went back by itself"; failed=1; }

# A second click switches the property back.
click
until_same before again || { echo "the second click did not switch the property back"; failed=1; }

e2e_close
exit "$failed"
