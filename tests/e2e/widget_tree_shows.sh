#!/usr/bin/env bash
# Compiles a small widget tree, shows its root in the widget viewer on a private X server and reads
# the colours of the root and its boxes back from a screenshot.
# Usage: widget_tree_shows.sh <path to tz-rescompile> <path to tz-widgetview> <source.res.txt>
set -u
compiler="$1"
viewer="$2"
source="$3"
skip=77
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit $skip; }
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing"; exit 1; }
done

work="$(mktemp -d)"
xpid=""
vpid=""
cleanup() {
  [ -n "$vpid" ] && kill "$vpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$compiler" "$source" -o "$work/tree.grf" || { echo "the tree did not compile"; exit 1; }

display=""
for n in $(seq 141 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY="$display"
for i in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
unset SDL_VIDEODRIVER
"$viewer" "$work/tree.grf" viewer_root >"$work/out.log" 2>&1 &
vpid=$!

window=""
for i in $(seq 1 100); do
  window="$(xdotool search --onlyvisible --name '^viewer_root$' 2>/dev/null | head -1)"
  [ -n "$window" ] && break
  kill -0 "$vpid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then echo "the viewer's window did not appear"; cat "$work/out.log"; exit 1; fi

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -eq 320 ] && [ "$HEIGHT" -eq 240 ] || { echo "the window does not have the root's size"; exit 1; }

sleep 0.5
import -window root "$work/screen.png"
failed=0
# name, x and y inside the root, expected colour
while read -r name px py colour; do
  got="$(convert "$work/screen.png" -crop "1x1+$((X + px))+$((Y + py))" -depth 8 txt:- | tail -1)"
  if echo "$got" | grep -qi "#$colour"; then echo "$name: $colour"
  else echo "$name at $px,$py: expected #$colour, got: $got"; failed=1; fi
done <<'POINTS'
root 5 5 404850
root_between_boxes 150 60 404850
red_box 30 40 C03020
inner_box_in_red_box 90 90 F0E010
green_box 230 70 20A040
frame_box 150 175 3060D0
root_below 160 230 404850
POINTS

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.2
xdotool key --clearmodifiers alt+F4
for i in $(seq 1 100); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$vpid" 2>/dev/null; then echo "the viewer did not close"; exit 1; fi
wait "$vpid"
rc=$?
vpid=""
echo "exit code $rc"
[ "$rc" -eq 0 ] || { cat "$work/out.log"; exit 1; }
exit "$failed"
