#!/usr/bin/env bash
# Starts the real program on a private X server, drags the mouse across the canvas with the left
# button held (slowly, then as one quick flick), and finds the stroke twice: in a screenshot of the window (the paper turned to the
# paint's blue along the drag) and in the layer's cells (the program's exit report).
# Usage: stroke_paints.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

export SDL_AUDIODRIVER=dummy
e2e_mark
e2e_open_main "$program"
e2e_geometry
e2e_wait_idle 60
e2e_require_paper "$cx" "$cy"

# One stroke from left to right through the middle; each move waits until the stroke has read the
# pointer there, the release until the program has handled it.
e2e_stroke_idle "$cx" "$cy"

# blue_along <y> <dx...>: 0 when every probe at those offsets from the middle shows the blue paint.
blue_along() {
  local y="$1" dx missing=0
  shift
  for dx in "$@"; do
    read -r r g b <<<"$(e2e_channels $((cx + dx)) "$y")"
    echo "paint at $dx,$y: $r $g $b"
    if [ "$r" -gt 170 ] || [ "$b" -le "$r" ]; then missing=1; fi
  done
  return "$missing"
}
blue_along_stroke() { blue_along "$cy" -100 -50 0 50 100; }
# blue_shown: blue_along_stroke on the last screenshot, the probes kept in probes.txt.
blue_shown() { blue_along_stroke >"$work/probes.txt"; }
failed=0
e2e_wait_until 20 blue_shown
cat "$work/probes.txt"
blue_along_stroke >/dev/null || { echo "no blue paint along the stroke"; failed=1; }
read -r r g b <<<"$(e2e_channels "$cx" $((cy + 120)))"
echo "below the stroke: $r $g $b"
[ "$r" -gt 200 ] && [ "$g" -gt 200 ] || { echo "paint where the stroke did not pass"; failed=1; }

# flick <y> <stopped> <what>: a quick left-to-right flick 200 pixels long at row y, sent in one go;
# with stopped=1 the program is stopped meanwhile, so it finds the press, the moves and the release
# all waiting together. Its ends taper: the probes stay inside them.
flick() {
  local y="$1" stopped="$2" what="$3"
  e2e_require_paper "$cx" "$y"
  e2e_move_idle $((cx - 100)) "$y"
  e2e_mark
  [ "$stopped" = 1 ] && kill -STOP "$app_pid"
  xdotool mousedown 1 mousemove $((cx - 50)) "$y" mousemove "$cx" "$y" mousemove $((cx + 50)) "$y" \
    mousemove $((cx + 100)) "$y" mouseup 1
  [ "$stopped" = 1 ] && kill -CONT "$app_pid"
  e2e_wait_idle
  flick_y="$y"
  e2e_wait_until 20 flick_shown
  cat "$work/probes.txt"
  blue_along_flick >/dev/null || { echo "the $what was not painted along its moves"; failed=1; }
}
blue_along_flick() { blue_along "$flick_y" -80 -40 0 40 80; }
flick_shown() { blue_along_flick >"$work/probes.txt"; }
# Found waiting: painted along the moves, not as one dab where the pointer came to rest.
flick $((cy - 100)) 1 "flick found waiting"
# Read live: most moves come too close together for the input interval, and the stroke still lays
# them at its full width, not as a thin trail.
flick $((cy + 60)) 0 "live flick"

e2e_close
cat "$work/report.txt" 2>/dev/null || { echo "no report"; exit 1; }
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt")"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the layer holds too few painted cells: ${cells:-none}"; failed=1; }
exit "$failed"
