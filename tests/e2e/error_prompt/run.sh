#!/usr/bin/env bash
# A file that is not a painting, chosen in the open dialog, is reported in the program's own message
# prompt inside its window, in the string prompt's look, not in a box of the window system: the
# prompt shows the text and OK, holds the input while it is up (a click on the canvas paints
# nothing), Escape closes it, and the program goes on working (a stroke paints). Once in English and
# once in German; the prompt's pictures are kept as error-prompt-<language>.png.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
# The boxes go to the window, not to stderr.
unset TINTORA_MESSAGE_BOXES
failed=0
notes="$work/notes.tzp"
echo "These are notes, not a painting." >"$notes"

# canvas_crop <name>: a piece of the canvas around its centre, once the screen has stopped changing.
canvas_crop() { e2e_still; e2e_crop "$1" $((cx - 200)) $((cy + 90)) 400 60; }
# held_drag <x> <y>: e2e_stroke_idle's drag for a window that handles each message while the prompt holds
# the input: the press, every move and the release each wait until the program has gone idle after it.
held_drag() {
  local step
  e2e_move_idle $(($1 - 150)) "$2"
  e2e_mark
  xdotool mousedown 1
  e2e_wait_idle
  for step in $(seq 1 30); do e2e_move_idle $(($1 - 150 + step * 10)) "$2"; done
  e2e_mark
  xdotool mouseup 1
  e2e_wait_idle
}

run_language() {
  local lang="$1" name="$2" text="$3"
  rm -f "$work/dialog.log"
  e2e_mark
  e2e_open_main env LANG="$lang" LC_ALL="$lang" "$program"
  e2e_wait_idle 60
  e2e_geometry
  e2e_require_paper "$cx" $((cy + 120))

  e2e_answer "$notes"
  local answers
  answers="$(e2e_dialog_answers)"
  e2e_mark
  e2e_key ctrl+o
  e2e_wait_dialog $((answers + 1)) || { echo "$name: the open dialog never answered"; cat "$work/out.log"; failed=1; return; }
  e2e_wait_map e2e_shown 101100 || { echo "$name: no message prompt came"; cat "$work/out.log"; e2e_shot; cp "$work/screen.png" "$work/no-prompt-$name.png"; failed=1; return; }
  e2e_still
  e2e_widget_rect 101100
  e2e_crop "error-prompt-$name" "$wx" "$wy" "$ww" "$wh"
  # Not a window-system box, and not on stderr: the text is in the window.
  grep -q "$text" "$work/out.log" && { echo "$name: the message went to stderr"; failed=1; }
  e2e_shown 101115 || { echo "$name: the prompt shows no OK button"; failed=1; }
  # The prompt's own dark panel, as the string prompt's.
  read -r r g b <<<"$(e2e_channels $((wx + ww / 2)) $((wy + 4)))"
  { [ "$r" -lt 90 ] && [ "$g" -lt 90 ] && [ "$b" -lt 110 ]; } || { echo "$name: the prompt is not the dark panel ($r $g $b)"; failed=1; }

  # While it is up the rest of the window takes no input: a drag on the canvas paints nothing.
  canvas_crop "$name-before"
  held_drag "$cx" $((cy + 120))
  canvas_crop "$name-during"
  [ "$(e2e_changed "$name-before" "$name-during")" -eq 0 ] || { echo "$name: the canvas took a stroke under the prompt"; failed=1; }
  e2e_shown 101100 || { echo "$name: the prompt went on a click outside it"; failed=1; }

  # Escape closes it with its answer; the program goes on: the same stroke now paints.
  e2e_key_idle Escape
  e2e_wait_map e2e_hidden 101100 || { echo "$name: Escape did not close the prompt"; failed=1; }
  e2e_stroke_idle "$cx" $((cy + 120))
  canvas_crop "$name-after"
  [ "$(e2e_changed "$name-before" "$name-after")" -gt 0 ] || { echo "$name: the stroke after the prompt painted nothing"; failed=1; }
  e2e_close
}

run_language en_US.UTF-8 english "This file is not a Tintora painting."
run_language de_DE.UTF-8 german "Diese Datei ist kein Tintora-Bild."
exit "$failed"
