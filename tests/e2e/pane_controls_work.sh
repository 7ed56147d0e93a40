#!/usr/bin/env bash
# Shows the pane viewer's control test pane on a private X server, checks a screenshot of it, clicks
# the two buttons, the toggle and the check box, types into the text field, drags around the dial,
# clicks a segment of the radial selector, closes the window and reads the values the controls
# reported from the viewer's exit report.
# Usage: pane_controls_work.sh <path to tz-paneview> <the program's Resources folder>
set -u
viewer="$1"
resources="$2"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

e2e_mark
e2e_viewer_start "$viewer" "$resources" controls
[ "$WIDTH" -eq 440 ] && [ "$HEIGHT" -eq 280 ] || { echo "the window does not have the scene's size"; exit 1; }
# The viewer goes idle once the pane has faded in; the window is found afresh after that.
e2e_wait_idle 60
e2e_window_again
e2e_geometry

# Points of the pane (paneview.res.txt) in window coordinates: the pane sits at 20, 20.
pane_x=$((X + 20))
pane_y=$((Y + 20))
at() { echo "$((pane_x + $1)) $((pane_y + $2))"; }

# The pane fades in over the backdrop: screenshots until both show their colours, the pane's at a bare
# spot of it.
read -r bx by <<<"$(at 380 225)"
pane_shown() { e2e_pixel "$bx" "$by" | grep -qi "#707A88"; }
backdrop_shown() { e2e_pixel $((X + 5)) $((Y + 5)) | grep -qi "#3C4650"; }
e2e_wait_until 20 eval 'pane_shown && backdrop_shown'
pane_shown || { echo "the pane did not show: $(e2e_pixel "$bx" "$by")"; cat "$work/out.log"; exit 1; }
backdrop_shown || { echo "the backdrop is not behind the pane: $(e2e_pixel $((X + 5)) $((Y + 5)))"; exit 1; }
# Not blank: the controls' pictures and texts bring many colours.
colours="$(convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -format %k info:)"
echo "colours in the window: $colours"
[ "$colours" -ge 40 ] || { echo "the window looks blank"; exit 1; }

# Each press, release and key waits until the viewer has handled it.
click() { e2e_click_idle "$1" "$2"; }
# drag <x0> <y0> then pairs of points the pointer passes, the last where the button goes up; the
# release waits until the viewer has drawn the dial for the last point.
drag() {
  local x="$1" y="$2"
  e2e_move_idle "$x" "$y"
  e2e_mark
  xdotool mousedown 1
  e2e_wait_idle
  shift 2
  while [ "$#" -ge 2 ]; do
    x="$1" y="$2"
    e2e_mark
    xdotool mousemove "$x" "$y"
    e2e_wait_pointer "$x" "$y"
    shift 2
  done
  e2e_mark
  xdotool mouseup 1
  e2e_wait_idle
}

click $(at 65 33)   # push button
click $(at 180 33)  # the free button, on its label
click $(at 292 43)  # the toggle's switch
click $(at 28 93)   # the check box's mark
click $(at 230 93)  # the text field
e2e_key_idle a b c
# The dial's disc (50 x 50, centred at 67, 169): from its right side round to its bottom.
drag $(at 85 169) $(at 84 175) $(at 81 180) $(at 77 184) $(at 72 186) $(at 67 187)
# The selector's disc (centred at 227, 169): its bottom segment.
click $(at 227 187)

e2e_close
echo "report:"
cat "$work/report.txt" || { echo "no report"; exit 1; }
e2e_expect pane-shown 1
e2e_expect push-button-clicks 1
e2e_expect free-button-clicks 1
e2e_expect toggle 1
e2e_expect check-box 1
e2e_expect text-field abc
e2e_expect selector 2
dial="$(e2e_report_value dial)"
if awk -v v="$dial" 'BEGIN { exit !(v > 0.4 && v < 0.6) }'; then echo "dial: $dial"
else echo "dial: expected about 0.5 after the drag, got '$dial'"; e2e_failed=1; fi
exit "$e2e_failed"
