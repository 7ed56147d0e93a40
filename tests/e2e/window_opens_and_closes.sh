#!/usr/bin/env bash
# Starts the real program on a private X server, checks that its main window is mapped and shows the
# window's colour on the desk around the canvas, closes it with Alt+F4 and expects exit code 0.
# Usage: window_opens_and_closes.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start 90 140

"$program" >"$work/out.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora'

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 100 ] || { echo "window too small"; exit 1; }

# The desk around the canvas shows the window colour (0x3C4650); the screen outside stays black.
sleep 0.5
import -window root "$work/screen.png"
inside="$(e2e_pixel $((X + 3)) $((Y + 3)))"
echo "corner pixel: $inside"
echo "$inside" | grep -qi "#3C4650" || { echo "the window area does not show the window colour"; exit 1; }
colours="$(convert "$work/screen.png" -format %k info:)"
[ "$colours" -ge 2 ] || { echo "blank screenshot"; exit 1; }

e2e_close
exit 0
