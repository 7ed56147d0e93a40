#!/usr/bin/env bash
# Starts the real program on a private X server and makes a new painting through the new-painting
# dialog: Ctrl+N shows the dialog, a width and a height are typed into its fields (Tab moves between
# them), the unit menu shows the size in another unit without changing it, a listed paper is chosen
# when there are any, and the right half of the confirm bar creates the painting. The dialog goes, the
# canvas shows paper again and the exit report names the typed size.
# Usage: new_painting_dialog.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

e2e_open_main "$program"
e2e_geometry
e2e_require_paper "$cx" "$cy"

shot() { e2e_shot; }
# Each click and key waits until the program has handled it, so a busy machine cannot reorder them.
click() { e2e_tap_idle "$1" "$2"; }
key() { e2e_key_idle "$@"; }
# wait_changed <crop name> <x> <y> <w> <h>: screenshots until the area differs from the crop taken
# before, for up to 20 s; 1 when it never did.
wait_changed() {
  local attempt n
  for attempt in $(seq 1 40); do
    sleep 0.5
    shot
    e2e_crop "$1-after" "$2" "$3" "$4" "$5"
    n="$(e2e_changed "$1" "$1-after")"
    [ "${n:-0}" -gt 0 ] && return 0
  done
  return 1
}

# The dialog's panels, stacked in the middle of the window: the size box (480 x 110; fields 80 x 22
# at x 109, y 12 and 44; the unit button beside them), the tracing row (40), the paper box (369, only
# in a window 700 px high or more), the paper settings (130) and the confirm bar (410 x 40), 10 px
# apart.
if [ "$HEIGHT" -ge 700 ]; then stack=$((110 + 40 + 367 + 130 + 40 + 40)); papers=1
else stack=$((110 + 40 + 130 + 40 + 30)); papers=0; fi
top=$((Y + HEIGHT / 2 - stack / 2))
box=$((X + WIDTH / 2 - 240))
width_field_x=$((box + 149)); width_field_y=$((top + 23))
height_field_x=$((box + 149)); height_field_y=$((top + 55))
unit_x=$((box + 214)); unit_y=$((top + 39))
bar_y=$((top + stack - 20))
echo "size box at $box,$top; papers listed: $papers"

# Ctrl+N shows the dialog.
shot
e2e_crop box "$box" "$top" 480 110
key ctrl+n
wait_changed box "$box" "$top" 480 110 || { echo "Ctrl+N showed no dialog"; cat "$work/out.log"; exit 1; }
cp "$work/screen.png" "$work/shot-dialog.png"
echo "the dialog shows"

# A click on the width field (focused on showing) places the caret; Tab and Shift+Tab come back to it
# with its text selected.
click "$width_field_x" "$width_field_y"
e2e_crop fields "$box" "$top" 480 110
key Tab
key shift+Tab
key 6 4 0 Tab
key 4 8 0 Tab
wait_changed fields "$box" "$top" 480 110 || { echo "typing changed no field"; exit 1; }
cp "$work/screen.png" "$work/shot-typed.png"
echo "640 x 480 typed"

# The unit menu opens at the unit button with its rows below the pointer (20 px each, after 10 px);
# its second row (inches) changes the unit labels and the fields' display, not the size.
e2e_crop units $((box + 192)) "$top" 48 66
click "$unit_x" "$unit_y"
shot
cp "$work/screen.png" "$work/shot-unit-menu.png"
click $((unit_x + 40)) $((unit_y + 41))
wait_changed units $((box + 192)) "$top" 48 66 || { echo "the unit menu changed no unit label"; exit 1; }
cp "$work/screen.png" "$work/shot-unit.png"
echo "the unit labels changed"

# A listed paper, when the program has any: the first cell of the paper box, the dark paper of the
# samples (the listing is sorted by name).
if [ "$papers" = 1 ]; then
  click $((X + WIDTH / 2 - 205 + 75)) $((top + 110 + 10 + 40 + 10 + 18 + 50))
fi

# The right half of the confirm bar creates the painting; the canvas shows its paper: the dark
# one chosen, or white.
e2e_crop bar $((X + WIDTH / 2 - 205)) $((bar_y - 20)) 410 40
click $((X + WIDTH / 2 + 102)) "$bar_y"
shot
cp "$work/screen.png" "$work/shot-created.png"
if [ "$papers" = 1 ]; then
  dark_paper() { read -r r g b <<<"$(e2e_channels "$cx" "$cy")"; [ "$r" -lt 100 ] && [ "$g" -lt 100 ] && [ "$b" -lt 100 ]; }
  for attempt in $(seq 1 40); do sleep 0.5; shot; dark_paper && break; done
  dark_paper || { echo "the canvas does not show the dark paper chosen: $r $g $b"; exit 1; }
  echo "the canvas shows the paper chosen: $r $g $b"
else
  e2e_require_paper "$cx" "$cy"
fi
e2e_crop bar-after $((X + WIDTH / 2 - 205)) $((bar_y - 20)) 410 40
[ "$(e2e_changed bar bar-after)" -gt 0 ] || { echo "the dialog did not close"; exit 1; }
echo "the dialog closed"

e2e_close
cat "$work/report.txt"
e2e_expect painting-size 640x480
# The unit chosen in the dialog (inches) is the painting's unit.
e2e_expect painting-unit 1
[ -n "${E2E_KEEP:-}" ] && cp "$work"/*.png "$E2E_KEEP"/
exit "$e2e_failed"
