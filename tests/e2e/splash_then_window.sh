#!/usr/bin/env bash
# Starts the real program on a private X server: its splash screen (a small undecorated window with the
# splash picture) shows first, for about two seconds, and the main window follows and stays.
# Usage: splash_then_window.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start

export SDL_AUDIODRIVER=dummy
"$program" >"$work/out.log" 2>&1 &
app_pid=$!

# Every visible window with its size, one "id width height" line each.
windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$id $WIDTH $HEIGHT"
  done
}

splash=""
for i in $(seq 1 300); do
  splash="$(windows | awk '$2 >= 300 && $2 <= 700 && $3 >= 200 && $3 <= 500 { print $1; exit }')"
  [ -n "$splash" ] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$splash" ] || { echo "no splash screen showed"; cat "$work/out.log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$splash")"
echo "splash $WIDTH x $HEIGHT at $X,$Y"
# The picture is drawn right after the window is mapped.
for i in $(seq 1 20); do
  import -window root "$work/splash.png"
  colours="$(convert "$work/splash.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -format %k info:)"
  [ "$colours" -ge 3 ] && break
  sleep 0.05
done
echo "colours on the splash: $colours"
[ "$colours" -ge 3 ] || { echo "the splash shows no picture"; exit 1; }

# Then the main window, large, and the splash gone.
e2e_find_window '^Tintora( - .*)?$' 600
for i in $(seq 1 100); do
  xdotool getwindowgeometry "$splash" >/dev/null 2>&1 || break
  xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$splash" || break
  sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "main window $WIDTH x $HEIGHT"
[ "$WIDTH" -gt 700 ] && [ "$HEIGHT" -gt 500 ] || { echo "the main window is too small"; exit 1; }
if xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$splash"; then
  echo "the splash screen stayed up"; exit 1
fi
e2e_close
exit 0
