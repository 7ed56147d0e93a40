#!/usr/bin/env bash
# Quitting with unsaved changes asks first: after a stroke, Alt+F4 shows the save prompt in the
# middle of the window; a click on its Cancel button takes it away and the program runs on with the
# stroke. The file menu's Quit shows the prompt again; a click on its No button (don't save) ends the
# program with exit code 0, nothing saved and no file dialog asked.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on

shot() { e2e_shot; }
wait_for() { e2e_wait_or_fail "$@"; }
running() { kill -0 "$app_pid" 2>/dev/null; }

e2e_open_main "$program"
e2e_geometry
e2e_require_paper "$cx" "$cy"

# A stroke below the middle changes the painting; the pointer then rests away from the prompt's place.
e2e_stroke_idle "$cx" $((cy + 150))
e2e_move_idle "$cx" $((Y + HEIGHT - 30))
# The prompt (330 x 122) stands in the middle of the window, its buttons Yes, No and Cancel (110 x 40
# each) side by side along its bottom edge.
prompt_crop() { e2e_crop "$1" $((cx - 165)) $((cy - 61)) 330 122; }
button_y=$((cy - 61 + 102))
no_x=$cx
cancel_x=$((cx + 110))
# answer <x>: a click on a button's caption, the pointer then away from the prompt; each step waits
# until the program has handled it.
answer() {
  e2e_tap_idle "$1" "$button_y"
  e2e_move_idle "$cx" $((Y + HEIGHT - 30))
}
# answer_last <x>: as answer, for the button that ends the program: the click is not waited for.
answer_last() {
  e2e_move_idle "$1" "$button_y"
  xdotool mousedown 1 mouseup 1
}
settled() { prompt_crop now; [ "$(e2e_changed calm now)" = 0 ] || { cp "$work/now.png" "$work/calm.png"; false; }; }
shot
prompt_crop calm
wait_for "the canvas kept changing after the stroke" settled
# Shown: the place differs from the calm picture and no longer changes (the fade-in has ended, so
# a click reaches the prompt).
prompt_shown() {
  prompt_crop now
  if [ "$(e2e_changed calm now)" -gt 2000 ] && [ -s "$work/last.png" ] && [ "$(e2e_changed last now)" = 0 ]; then
    return 0
  fi
  cp "$work/now.png" "$work/last.png"
  return 1
}
prompt_gone() { prompt_crop now; [ "$(e2e_changed calm now)" = 0 ]; }

# 1. Alt+F4 asks; Cancel keeps the program and the painting.
: >"$work/last.png"
e2e_key_idle alt+F4
wait_for "Alt+F4 showed no save prompt" prompt_shown
cp "$work/screen.png" "$work/shot-prompt.png"
running || { echo "Alt+F4 ended the program without asking"; exit 1; }
echo "Alt+F4: the save prompt shows"
answer "$cancel_x"
wait_for "a click on Cancel did not take the prompt away" prompt_gone
running || { echo "Cancel ended the program"; exit 1; }
echo "cancelled: the program runs on"

# 2. The file menu's last row, Quit, asks again; No (don't save) ends the program. The menu titles
# (widget 8022) are listed Help, Tools, Edit, File in the widget map.
: >"$work/last.png"
e2e_widget_rect 8022:4
e2e_tap_idle $((wx + ww / 2)) $((wy + wh / 2))
e2e_key_idle Up
e2e_key_idle Return
wait_for "the menu's Quit showed no save prompt" prompt_shown
cp "$work/screen.png" "$work/shot-prompt-again.png"
echo "Quit: the save prompt shows"
answer_last "$no_x"
e2e_wait_state 30 e2e_ended
running && { echo "a click on No did not end the program"; exit 1; }
wait "$app_pid"
rc=$?
app_pid=""
echo "exit code $rc"
[ "$rc" -eq 0 ] || { cat "$work/out.log"; exit 1; }

failed=0
[ "$(e2e_dialog_calls)" -eq 0 ] || { echo "a file dialog was asked"; failed=1; }
[ -z "$(find "$work" -name "*.tzp")" ] || { echo "a painting was saved"; failed=1; }
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt" 2>/dev/null)"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the stroke did not last to the end: ${cells:-no report}"; failed=1; }
[ -n "${E2E_KEEP:-}" ] && cp "$work"/*.png "$E2E_KEEP"/
exit "$failed"
