#!/usr/bin/env bash
# Presses on the empty places of every standing pane stay with the pane: the colour picker's value
# box and the gap between its arc and slider, the tool picker's right strip and bottom edge, the
# spaces between the tool controls, the layer panel's edge, the menu bar and the toolbox between
# their items. Afterwards the canvas holds no paint, the picture under the panes' neighbourhood is as
# it was, and quitting asks nothing, since the painting was never changed.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on

e2e_open_main "$program"
e2e_geometry
e2e_require_paper "$cx" "$cy"

# press_at <pane> <dx> <dy> [button]: a press and release at an offset from the pane root's top left.
# Every button message counts as input, even one a pane swallows; a press that starts a pane's own
# drag keeps the program busy until the release, so the two go together.
press_at() {
  e2e_widget_rect "$1"
  e2e_tap_idle $((wx + $2)) $((wy + $3)) "${4:-1}"
}

# The canvas beside the panes: left column, under the colour picker, right of the tool picker.
e2e_move_idle "$cx" "$cy"
e2e_still
e2e_crop before_left "$X" $((Y + 150)) 300 $((HEIGHT - 150))

# Colour picker (root 5000 at -3,-3, 160 x 160): the value box (76..124, 130..152), the gap
# between the arc and the slider (x 121..131), the strip right of the slider.
press_at 5000 100 141
press_at 5000 126 100
press_at 5000 153 60
press_at 5000 153 60 3
# Tool picker (root 100700, 244 x 172): the strip right of the preview below the tab, the bottom edge
# under the slots, the space between two slot rows.
press_at 100700 233 100
press_at 100700 100 169
press_at 100700 30 85
press_at 100700 233 100 2
# Tool controls (root 100800, 87 x 384): right of a dial's percentage, under the reset button.
press_at 100800 78 76
press_at 100800 50 380
# Layer panel (root 9000): its bottom strip below the entry.
press_at 9000 80 115
# Menu bar (root 8000) between the Help title and the toolbox, and the toolbox (51700) above its
# navigation buttons (the strip under a feature button belongs to the button, which rises from it
# under the pointer).
press_at 8000 240 20
press_at 51700 60 4

e2e_move_idle "$cx" "$cy"
e2e_still
e2e_crop after_left "$X" $((Y + 150)) 300 $((HEIGHT - 150))
failed=0
moved="$(e2e_changed before_left after_left)"
[ "$moved" = 0 ] || { echo "the canvas beside the panes changed: $moved pixels"; failed=1; }

# Quitting asks nothing: the painting was never changed. The program either ends or shows its save
# prompt (widget 1000) in the widget map.
e2e_focus
e2e_mark
xdotool key --clearmodifiers alt+F4
ended_or_asked() { e2e_ended || { e2e_idle_seen && e2e_shown 1000; }; }
e2e_wait_state 60 ended_or_asked
if kill -0 "$app_pid" 2>/dev/null; then
  echo "quitting asked to save: the painting counts as changed"
  e2e_shot
  cp "$work/screen.png" "$work/asked.png"
  exit 1
fi
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 0 ] || { echo "exit code $rc"; cat "$work/out.log"; exit 1; }
cells="$(e2e_report_value painted-cells)"
[ "$cells" = 0 ] || { echo "the presses left paint on the canvas: $cells cells"; failed=1; }
[ "$failed" = 0 ] && echo "no press reached the canvas"
exit "$failed"
