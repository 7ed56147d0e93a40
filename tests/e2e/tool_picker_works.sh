#!/usr/bin/env bash
# Starts the real program on a private X server and uses the tool picker in the bottom left corner:
# a click on the chalk's slot chooses the chalk (a stroke then shows), a click on the smaller-size
# button and a drag to the left on the preview make it smaller, which the size label and the preview
# show; a second stroke then paints a band much narrower than the first.
# Usage: tool_picker_works.sh <path to tintora>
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
# The picker's bottom edge sits 3 px below the window's; its left edge 3 px left of the window's.
top=$((Y + HEIGHT - 169))
left=$((X - 3))

crop() { e2e_crop "$@"; }
differs() { [ "$(e2e_changed "$1" "$2")" != "0" ]; }
e2e_require_paper "$cx" "$cy"

# stroke <y>: one stroke from left to right across the canvas at that height.
stroke() { e2e_stroke_idle "$cx" "$1"; }
# band <y>: how many rows around y at the stroke's middle column are not paper (read in one go).
band() {
  e2e_shot
  convert "$work/screen.png" -crop "1x121+$cx+$(($1 - 60))" +repage -depth 8 txt:- |
    sed -n 's/^0,[0-9]*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '$1 < 200 || $2 < 200 || $3 < 200 { n++ } END { print n + 0 }'
}
# click <x> <y>: a click that the program has handled, and a screen that has stopped changing.
click() { e2e_click_idle "$1" "$2"; e2e_still; }

# The chalk's slot: the middle column of the second row.
click $((left + 12 + 38 + 17)) $((top + 10 + 38 + 17))
crop label0 $((left + 152)) $((top + 148)) 42 16
crop preview0 $((left + 128)) $((top + 10)) 90 130

stroke $((cy - 100))
wide=$(band $((cy - 100)))
echo "band at the first size: $wide rows"

# One click on the smaller-size button takes a step off the size: the label changes.
click $((left + 128 + 12)) $((top + 146 + 10))
crop label1 $((left + 152)) $((top + 148)) 42 16

# A drag to the left on the preview: 4 px start it, the next 40 px take 80 % off. Each move waits
# until the drag has read the pointer there, the release until the program has handled it.
px=$((left + 128 + 60))
py=$((top + 10 + 65))
e2e_move_idle "$px" "$py"
e2e_mark
xdotool mousedown 1
e2e_wait_idle
for step in $(seq 0 10); do
  e2e_mark
  xdotool mousemove $((px - 4 - step * 4)) "$py"
  e2e_wait_pointer $((px - 4 - step * 4)) "$py"
done
e2e_mark
xdotool mouseup 1
e2e_wait_idle
e2e_still
crop label2 $((left + 152)) $((top + 148)) 42 16
crop preview2 $((left + 128)) $((top + 10)) 90 130

stroke $((cy + 100))
narrow=$(band $((cy + 100)))
echo "band at the smaller size: $narrow rows"

failed=0
differs label0 label1 || { echo "the step button did not change the size label"; failed=1; }
differs label1 label2 || { echo "the drag did not change the size label"; failed=1; }
differs preview0 preview2 || { echo "the preview did not change"; failed=1; }
[ "$wide" -gt 0 ] || { echo "the first stroke left no paint"; failed=1; }
[ "$narrow" -gt 0 ] && [ $((narrow * 2)) -lt "$wide" ] || { echo "the smaller size did not narrow the band"; failed=1; }
e2e_close
exit "$failed"
