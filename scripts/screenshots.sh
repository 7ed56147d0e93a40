#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots again: the main window, the colour picker, the layer
# panel with its menu open and the new-painting dialog, in English and German, at 1280 x 800 on a
# private X server. Needs Xvfb, xdotool and ImageMagick.
#
#   scripts/screenshots.sh [path to the tintora program]   (default: build/release/bin/tintora)
set -euo pipefail
cd "$(dirname "$0")/.."
program="$(realpath "${1:-build/release/bin/tintora}")"
[ -x "$program" ] || { echo "no program at $program: build it first (scripts/run.sh builds build/release)"; exit 1; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
out="$PWD/docs/screenshots"
. tests/e2e/private_display.sh

work="$(mktemp -d)"
xpid=""
app=""
finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# The rectangle "x y w h" of the first shown widget with an id in the program's widget map.
widget_rect() {
  awk -v id="$1" '$1 == "widget" && $2 == id && $3 == 1 { print $4, $5, $6, $7; exit }' "$work/widgets.map"
}

# Waits until the program has been quiet for a moment after the last thing it was asked.
settle() {
  local lines
  sleep 1
  for _ in $(seq 1 100); do
    lines="$( (wc -l <"$work/widgets.map.idle") 2>/dev/null || echo 0)"
    sleep 0.5
    [ "$lines" = "$( (wc -l <"$work/widgets.map.idle") 2>/dev/null || echo 0)" ] && [ "$lines" != 0 ] && return 0
  done
}

shoot() {
  local code="$1" lang="$2" window="" x y w h
  private_display_start "$work" 1280x800x24
  rm -rf "$work/home"
  mkdir -p "$work/home"
  (
    export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
    export XDG_CACHE_HOME="$work/home/cache" SDL_AUDIODRIVER=dummy TINTORA_MESSAGE_BOXES=stderr
    export TINTORA_E2E_MAP="$work/widgets.map" LANG="$lang" LC_ALL= LC_MESSAGES=
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    exec "$program" >"$work/out-$code.log" 2>&1
  ) &
  app=$!
  for _ in $(seq 1 600); do
    for id in $(xdotool search --onlyvisible --name '^Tintora' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      [ "$WIDTH" -ge 1000 ] && window="$id"
    done
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "the window did not appear"; cat "$work/out-$code.log"; exit 1; }
  # The splash screen is gone before the first picture (on a busy machine it stays a while).
  for _ in $(seq 1 300); do
    small=""
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      [ "$id" != "$window" ] && [ "$WIDTH" -ge 200 ] && [ "$WIDTH" -lt 1000 ] && small="$id"
    done
    [ -z "$small" ] && break
    sleep 0.2
  done
  # The pointer rests where it highlights nothing.
  xdotool mousemove 700 500
  settle
  import -window root "$out/main-window-$code.png"
  convert "$out/main-window-$code.png" -crop 360x240+0+0 +repage "$out/colour-picker-$code.png"

  read -r x y w h <<<"$(widget_rect 9051)"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  settle
  read -r x y w h <<<"$(widget_rect 9000)"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "380x260+$((1280 - 380))+$((y - 80))" +repage "$out/layer-panel-$code.png"
  xdotool key Escape mousemove 700 500
  settle

  xdotool windowfocus --sync "$window" key ctrl+n
  xdotool mousemove 1270 790
  settle
  import -window root "$out/new-painting-$code.png"
  xdotool key Escape
  settle

  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
  kill "$xpid"
  wait "$xpid" 2>/dev/null || true
  xpid=""
}

shoot en en_GB.UTF-8
shoot de de_DE.UTF-8
ls -l "$out"
