#!/usr/bin/env bash
# Starts the real program on a private X server and changes a property of the current tool (the oil
# paint's auto-clean switch) with a click on its toggle in the tool controls pane at the left edge:
# the toggle's state text changes in a screenshot, stays changed, and a second click turns it back.
# Usage: tool_controls_work.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start

export SDL_AUDIODRIVER=dummy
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

# The pane needs the first painting and the tool selection: wait until its picture stays.
xdotool mousemove --sync "$click_x" "$click_y"
shot before
for attempt in $(seq 1 40); do
  sleep 0.5
  shot settled
  differ before settled >/dev/null || break
  cp "$work/settled.png" "$work/before.png"
done
e2e_pixel "$click_x" "$click_y"

failed=0
xdotool click 1
changed=1
for attempt in $(seq 1 20); do
  sleep 0.5
  shot after
  differ before after && { changed=0; break; }
done
[ "$changed" -eq 0 ] || { echo "the toggle does not show the change"; failed=1; }
# The change stays: the pane ignores the echo of its own property message.
sleep 1
shot later
differ after later && { echo "the toggle went back by itself"; failed=1; }

# A second click switches the property back.
xdotool click 1
back=1
for attempt in $(seq 1 20); do
  sleep 0.5
  shot again
  differ before again || { back=0; break; }
done
[ "$back" -eq 0 ] || { echo "the second click did not switch the property back"; failed=1; }

e2e_close
exit "$failed"
