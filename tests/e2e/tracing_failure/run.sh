#!/usr/bin/env bash
# A tracing image that cannot be loaded (Ctrl+T, a file that only looks like a picture) is reported in
# the program's own message prompt, and the prompt is on screen, not only in the widget tree: the load
# holds the window's drawing while it runs, and the prompt must be drawn all the same. The screen
# shows the prompt's dark panel where the map places it, Escape closes it and the program goes on (a
# stroke paints). Once in English and once in German; the prompts are kept as
# tracing-failure-<language>.png.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
# The boxes go to the window, not to stderr.
unset TINTORA_MESSAGE_BOXES
failed=0
broken="$work/broken.png"
echo "Not a picture at all." >"$broken"

run_language() {
  local lang="$1" name="$2"
  e2e_mark
  e2e_open_main env LANG="$lang" LC_ALL="$lang" "$program"
  e2e_wait_idle 60
  e2e_geometry
  e2e_require_paper "$cx" $((cy + 120))
  e2e_still
  cp "$work/screen.png" "$work/before-$name.png"

  e2e_answer "$broken"
  local answers
  answers="$(e2e_dialog_answers)"
  e2e_mark
  e2e_key ctrl+t
  e2e_wait_dialog $((answers + 1)) || { echo "$name: the tracing dialog never answered"; cat "$work/out.log"; failed=1; return; }
  e2e_wait_map e2e_shown 101100 || { echo "$name: no message prompt came"; cat "$work/out.log"; failed=1; return; }
  e2e_still
  e2e_widget_rect 101100
  e2e_crop "tracing-failure-$name" "$wx" "$wy" "$ww" "$wh"
  convert "$work/before-$name.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$work/under-$name.png"
  # On screen: the prompt's own dark panel at its top, and most of its pixels not what was there.
  read -r r g b <<<"$(e2e_channels $((wx + ww / 2)) $((wy + 4)))"
  { [ "$r" -lt 90 ] && [ "$g" -lt 90 ] && [ "$b" -lt 110 ]; } ||
    { echo "$name: the screen shows no prompt where the map has it ($r $g $b)"; failed=1; }
  local changed
  changed="$(e2e_changed "under-$name" "tracing-failure-$name")"
  [ "$changed" -gt $((ww * wh / 2)) ] ||
    { echo "$name: only $changed of $((ww * wh)) pixels of the prompt reached the screen"; failed=1; }
  e2e_shown 101115 || { echo "$name: the prompt shows no OK button"; failed=1; }

  # Escape answers it; the window is alive afterwards: a stroke paints.
  e2e_key_idle Escape
  e2e_wait_map e2e_hidden 101100 || { echo "$name: Escape did not close the prompt"; failed=1; }
  e2e_still
  e2e_crop "$name-before" $((cx - 200)) $((cy + 90)) 400 60
  e2e_stroke_idle "$cx" $((cy + 120))
  e2e_still
  e2e_crop "$name-after" $((cx - 200)) $((cy + 90)) 400 60
  [ "$(e2e_changed "$name-before" "$name-after")" -gt 0 ] || { echo "$name: the stroke after the prompt painted nothing"; failed=1; }
  e2e_close
}

run_language en_US.UTF-8 english
run_language de_DE.UTF-8 german
exit "$failed"
