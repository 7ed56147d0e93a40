#!/usr/bin/env bash
# Starts the real program on a private X server, paints one stroke in the starting colour, then
# picks red on the colour picker (a click on the bottom row of its arc: hue 0, nearly full
# saturation; then a click half-way up the slider: lightness one half) and paints a second stroke
# below the first. The screenshot must show the second stroke red where the first is not.
# Usage: colour_picker_paints.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start

export SDL_AUDIODRIVER=dummy
e2e_open_main "$program"
e2e_geometry
e2e_require_paper "$cx" "$cy"

# stroke <y>: a drag from left to right through the middle at that height.
stroke() { e2e_stroke "$cx" "$1"; }

# click <x> <y> in window coordinates.
click() {
  xdotool mousemove --sync $((X + $1)) $((Y + $2))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.4
  xdotool mouseup 1
  sleep 0.4
}

stroke $((cy - 60))
# The picker hangs at (-3, -3); its arc covers (5, 5) to (116, 116) with the corner at the bottom
# right, its slider the column from x 129 to 142.
click 12 116
click 135 61

stroke $((cy + 60))

# red_at <y>: 0 when the probes along the stroke at that height show red paint.
red_at() {
  local dx missing=0
  for dx in -100 -50 0 50 100; do
    read -r r g b <<<"$(e2e_channels $((cx + dx)) "$1")"
    echo "at $dx,$1: $r $g $b"
    if [ "$r" -lt 150 ] || [ "$g" -gt 120 ] || [ "$b" -gt 120 ]; then missing=1; fi
  done
  return "$missing"
}
failed=0
for attempt in $(seq 1 40); do
  sleep 0.5
  import -window root "$work/screen.png"
  red_at $((cy + 60)) >"$work/probes.txt" && break
done
cat "$work/probes.txt"
red_at $((cy + 60)) >/dev/null || { echo "the second stroke is not red"; failed=1; }
read -r r g b <<<"$(e2e_channels "$cx" $((cy - 60)))"
echo "first stroke: $r $g $b"
if [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ]; then echo "the first stroke left no paint"; failed=1; fi
if [ "$r" -ge 150 ] && [ "$g" -le 120 ] && [ "$b" -le 120 ]; then echo "the first stroke is red too"; failed=1; fi

e2e_close
exit "$failed"
