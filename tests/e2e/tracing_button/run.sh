#!/usr/bin/env bash
# The toolbox's Tracing button: without a tracing image a click asks for one in the file dialog,
# wherever on the button it lands (its lower edge too, from under which the button rises when the
# pointer comes); with an image loaded the click opens the tracing menu, and a row of the menu does
# its work without a message prompt after it (the boxes go to the window in this flow).
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
# A message box would show as the program's own prompt (101100), where the flow can see it.
unset TINTORA_MESSAGE_BOXES
failed=0
fail() { echo "$*"; failed=1; }
trace="$work/trace.png"
convert -size 64x48 xc:'#3060c0' "$trace"

e2e_open_main "$program"
button_up() { e2e_shown 51774; }
e2e_wait_until 60 button_up || { echo "the toolbox shows no Tracing button"; cat "$work/out.log"; exit 1; }
e2e_widget_rect 51774
bx="$wx" by="$wy" bw="$ww" bh="$wh"
asked() { [ "$(e2e_dialog_calls)" -ge "$1" ]; }

# click_at <x> <y>: a click at a screen point once the program has handled the move there (the
# button rises under the pointer); the press and release go together, as a press on the button is
# followed inside the program until the release, so no idle line comes between them.
# The button rises under the pointer: the press waits until the map shows it settled around the point
# (the map is written when the program rests, so after the rise ended).
under_button() { e2e_widget_rect 51774; [ "$wy" -le "$2" ] && [ "$2" -lt $((wy + wh)) ] && [ "$wx" -le "$1" ] && [ "$1" -lt $((wx + ww)) ]; }
click_at() {
  e2e_move_idle "$1" "$2"
  e2e_wait_map under_button "$1" "$2" || fail "the button did not settle under the pointer at $1,$2"
  e2e_tap_idle "$1" "$2"
}
# Away from the button, it goes back to rest, also when the pointer left it while a dialog was open.
at_rest() { e2e_widget_rect 51774; [ "$wy" = "$by" ]; }
away() {
  e2e_move_idle 300 400
  e2e_wait_map at_rest || fail "the Tracing button stayed raised with the pointer away (at y $wy, at rest $by)"
}

# 1. Without an image (each dialog cancelled): the button's middle and its bottom edge.
n=0
for place in "middle $((bx + bw / 2)) $((by + bh / 2))" "bottom $((bx + bw / 2)) $((by + bh - 3))"; do
  read -r name x y <<<"$place"
  n=$((n + 1))
  click_at "$x" "$y"
  if e2e_wait_until 20 asked "$n"; then
    echo "a click on the button's $name asks for an image"
  else
    fail "a click on the button's $name asked for nothing"
    e2e_shot
    cp "$work/screen.png" "$work/no-dialog-$name.png"
    grep -wE "widget (51774|51771)" "$e2e_map"
    n=$(($(e2e_dialog_calls)))
  fi
  away
done
grep -q -- "--file-selection" "$work/dialog.log" || fail "the dialog was not a file selection"

# 2. An image chosen: it becomes the tracing image; the next click opens the tracing menu.
e2e_answer "$trace"
click_at $((bx + bw / 2)) $((by + bh / 2))
e2e_wait_until 20 asked $((n + 1)) || fail "the click with an answer asked for nothing"
away
calls="$(e2e_dialog_calls)"
click_at $((bx + bw / 2)) $((by + bh / 2))
menu_up() { e2e_shown 6010; }
if e2e_wait_until 20 menu_up; then
  echo "with an image the button opens the tracing menu"
else
  fail "with an image the button opened no menu"
fi
[ "$(e2e_dialog_calls)" = "$calls" ] || fail "with an image the button asked for a file again"
e2e_shot
cp "$work/screen.png" "$work/tracing-menu.png"

# 3. A row of the menu ends quietly: "Show tracing image" (the third row) switches the image's
# display, and no message prompt comes up.
if menu_up; then
  e2e_click_widget 6010:3
  menu_gone() { ! e2e_shown 6010; }
  e2e_wait_until 20 menu_gone || fail "the tracing menu stayed open after a choice"
  if e2e_shown 101100; then
    fail "a message prompt came up after a row of the tracing menu"
    e2e_key Escape
  else
    echo "no prompt after a row of the tracing menu"
  fi
fi
e2e_close
exit "$failed"
