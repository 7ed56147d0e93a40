#!/usr/bin/env bash
# A user starts the program: the splash screen shows first, then the main window with its panes; quitting
# at once, with nothing changed, asks nothing, ends with exit code 0 and writes the preferences.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"
[ ! -e "$support/Tintora.prs" ] || { echo "preferences before the first start"; exit 1; }

e2e_mark
TINTORA_TEST_REPORT="$work/report.txt" "$program" >"$work/out.log" 2>&1 &
app_pid=$!

# 1. The splash: a small undecorated window with a picture, before any main window.
# A loaded machine may take long to start a sanitizer build: the wait is counted in seconds.
# The splash shows for two seconds: one xdotool run per look, as each run is slow on such a machine.
visible_windows() {
  command xdotool search --onlyvisible --name '^Tintora' getwindowgeometry --shell %@ 2>/dev/null |
    awk -F= '$1 == "WINDOW" { id = $2 } $1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { print id, w, $2 }'
}
splash=""
deadline=$((SECONDS + 150))
while [ "$SECONDS" -lt "$deadline" ]; do
  while read -r id WIDTH HEIGHT; do
    [ -n "$id" ] || continue
    [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 200 ] || continue
    [ "$WIDTH" -le 700 ] && [ "$HEIGHT" -le 500 ] || { echo "a ${WIDTH}x$HEIGHT window showed before the splash"; exit 1; }
    splash="$id"
    break
  done <<<"$(visible_windows)"
  [ -n "$splash" ] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$splash" ] || { echo "no splash screen showed"; cat "$work/out.log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$splash")"
echo "splash ${WIDTH}x${HEIGHT} at $X,$Y"
for i in $(seq 1 40); do
  import -window root "$work/splash.png"
  colours="$(convert "$work/splash.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -format %k info:)"
  [ "$colours" -ge 3 ] && break
  sleep 0.05
done
[ "$colours" -ge 3 ] || { echo "the splash shows no picture"; exit 1; }

# 2. The main window, and in its map the backdrop filling it and each pane shown with its middle in
# the window (panes hang over the window's edges by design): the menu bar, the toolbox, the colour
# picker, the tool controls, the tool picker and the layer panel.
e2e_find_window '^Tintora( - .*)?$' 600
e2e_wait_idle 60
e2e_geometry
e2e_widget_rect 100
[ "$wx $wy $ww $wh" = "$X $Y $WIDTH $HEIGHT" ] || { echo "the backdrop is at $wx,$wy ${ww}x$wh"; exit 1; }
for pane in 8000 51700 5000 100800 100700 9000; do
  e2e_widget_rect "$pane"
  echo "pane $pane at $wx,$wy ${ww}x$wh"
  mx=$((wx + ww / 2))
  my=$((wy + wh / 2))
  [ "$mx" -ge "$X" ] && [ "$my" -ge "$Y" ] && [ "$mx" -lt $((X + WIDTH)) ] && [ "$my" -lt $((Y + HEIGHT)) ] ||
    { echo "pane $pane lies outside the window"; exit 1; }
done
xdotool search --onlyvisible --name '^Tintora' 2>/dev/null | grep -qx "$splash" && { echo "the splash stayed"; exit 1; }
import -window root "$work/main.png"

# 3. Quit with nothing changed: no question, exit code 0, the preferences written.
e2e_mark
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers alt+F4
for i in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && { import -window root "$work/still-running.png"; echo "the program did not quit"; exit 1; }
wait "$app_pid"
rc=$?
app_pid=""
echo "exit code $rc"
[ "$rc" -eq 0 ] || { cat "$work/out.log"; exit 1; }
grep -q '^\[' "$work/out.log" && { echo "a message box showed:"; grep '^\[' "$work/out.log"; exit 1; }
[ -s "$support/Tintora.prs" ] || { echo "no preferences written"; ls -la "$support"; exit 1; }
grep -qx "painting Untitled" "$work/report.txt" || { echo "not the new painting:"; cat "$work/report.txt"; exit 1; }
echo "preferences: $(stat -c %s "$support/Tintora.prs") bytes"
exit 0
