#!/usr/bin/env bash
# Starts the real program on a private X server, checks that its main window is mapped and shows the
# empty window's colour, closes it with Alt+F4 and expects exit code 0.
# Usage: window_opens_and_closes.sh <path to tintora>
set -u
program="$1"
skip=77
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit $skip; }
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing"; exit 1; }
done

work="$(mktemp -d)"
xpid=""
ppid_=""
cleanup() {
  [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY="$display"
for i in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The system libraries behind the window system keep a few blocks to the end; leaks of our own code
# are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
unset SDL_VIDEODRIVER
"$program" >"$work/out.log" 2>&1 &
ppid_=$!

window=""
for i in $(seq 1 100); do
  window="$(xdotool search --onlyvisible --name '^Tintora' 2>/dev/null | head -1)"
  [ -n "$window" ] && break
  kill -0 "$ppid_" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then echo "the main window did not appear"; cat "$work/out.log"; exit 1; fi

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 100 ] || { echo "window too small"; exit 1; }

# The empty window shows its one colour (0x3C4650) in its middle; the screen outside stays black.
sleep 0.5
import -window root "$work/screen.png"
cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
inside="$(convert "$work/screen.png" -crop "1x1+$cx+$cy" -depth 8 txt:- | tail -1)"
echo "centre pixel: $inside"
echo "$inside" | grep -qi "#3C4650" || { echo "the window area does not show the window colour"; exit 1; }
colours="$(convert "$work/screen.png" -format %k info:)"
[ "$colours" -ge 2 ] || { echo "blank screenshot"; exit 1; }

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.2
xdotool key --clearmodifiers alt+F4
for i in $(seq 1 100); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$ppid_" 2>/dev/null; then echo "the program did not close"; exit 1; fi
wait "$ppid_"
rc=$?
ppid_=""
echo "exit code $rc"
[ "$rc" -eq 0 ] || { cat "$work/out.log"; exit 1; }
exit 0
