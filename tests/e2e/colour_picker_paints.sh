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
e2e_map_on

export SDL_AUDIODRIVER=dummy
e2e_mark
e2e_open_main "$program"
e2e_geometry
e2e_wait_idle 60
e2e_require_paper "$cx" "$cy"

# stroke <y>: a drag from left to right through the middle at that height; each move waits until the
# stroke has read the pointer there.
stroke() { e2e_stroke_idle "$cx" "$1"; }

# click <x> <y> in window coordinates: the arc and the slider follow the pointer while the button is
# held; the press and the release wait until the program has seen them.
click() { e2e_click_held $((X + $1)) $((Y + $2)); }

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
# red_shown: red_at on the last screenshot, the probes kept in probes.txt.
red_shown() { red_at $((cy + 60)) >"$work/probes.txt"; }
failed=0
e2e_wait_until 20 red_shown
cat "$work/probes.txt"
red_at $((cy + 60)) >/dev/null || { echo "the second stroke is not red"; failed=1; }
read -r r g b <<<"$(e2e_channels "$cx" $((cy - 60)))"
echo "first stroke: $r $g $b"
if [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ]; then echo "the first stroke left no paint"; failed=1; fi
if [ "$r" -ge 150 ] && [ "$g" -le 120 ] && [ "$b" -le 120 ]; then echo "the first stroke is red too"; failed=1; fi

e2e_close
exit "$failed"
