#!/usr/bin/env bash
# Compiles a small widget tree, shows its root in the widget viewer on a private X server and reads
# the colours of the root and its boxes back from a screenshot.
# Usage: widget_tree_shows.sh <path to tz-rescompile> <path to tz-widgetview> <source.res.txt>
set -u
compiler="$1"
viewer="$2"
source="$3"
. "$(dirname "$0")/xvfb_session.sh"

"$compiler" "$source" -o "$work/tree.grf" || { echo "the tree did not compile"; exit 1; }
e2e_start
e2e_map_on

e2e_mark
"$viewer" "$work/tree.grf" viewer_root >"$work/out.log" 2>&1 &
app_pid=$!
e2e_find_window '^viewer_root$'
# The viewer goes idle once it has shown the tree; the window is found afresh after that.
e2e_wait_idle 60
e2e_window_again

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -eq 320 ] && [ "$HEIGHT" -eq 240 ] || { echo "the window does not have the root's size"; exit 1; }

failed=0
# check_points: the colours at the points on the last screenshot; 1 when one differs.
check_points() {
  local wrong=0 name px py colour got
  while read -r name px py colour; do
    got="$(e2e_pixel $((X + px)) $((Y + py)))"
    if echo "$got" | grep -qi "#$colour"; then echo "$name: $colour"
    else echo "$name at $px,$py: expected #$colour, got: $got"; wrong=1; fi
  done <"$work/points.txt"
  return "$wrong"
}
# name, x and y inside the root, expected colour
cat >"$work/points.txt" <<'POINTS'
root 5 5 404850
root_between_boxes 150 60 404850
red_box 30 40 C03020
inner_box_in_red_box 90 90 F0E010
green_box 230 70 20A040
frame_box 150 175 3060D0
root_below 160 230 404850
POINTS
# The screen may lag the idle viewer a little: screenshots until the colours show, for up to 20 s.
e2e_wait_until 20 eval 'check_points >/dev/null'
check_points || failed=1

e2e_close
exit "$failed"
