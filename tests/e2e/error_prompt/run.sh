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

# shown <id>: whether the map shows the widget.
shown() { awk -v id="$1" '$1 == "widget" && $2 == id && $3 == 1 { found = 1 } END { exit !found }' "$e2e_map"; }
# wait_shown <id> <0|1>: until the map shows (1) or no longer shows (0) the widget, for up to 30 s.
wait_shown() {
  local i
  for i in $(seq 1 300); do
    if [ "$2" = 1 ]; then shown "$1" && return 0; else shown "$1" || return 0; fi
    sleep 0.1
  done
  return 1
}
# canvas_crop <name>: a piece of the canvas around its centre.
canvas_crop() { e2e_shot; e2e_crop "$1" $((cx - 200)) $((cy + 90)) 400 60; }

run_language() {
  local lang="$1" name="$2" text="$3"
  rm -f "$work/dialog.log"
  e2e_mark
  e2e_open_main env LANG="$lang" LC_ALL="$lang" "$program"
  e2e_wait_idle 60
  e2e_geometry
  e2e_require_paper "$cx" $((cy + 120))

  e2e_answer "$notes"
  e2e_key ctrl+o
  wait_shown 101100 1 || { echo "$name: no message prompt came"; cat "$work/out.log"; e2e_shot; cp "$work/screen.png" "$work/no-prompt-$name.png"; failed=1; return; }
  sleep 0.5
  e2e_shot
  e2e_widget_rect 101100
  e2e_crop "error-prompt-$name" "$wx" "$wy" "$ww" "$wh"
  # Not a window-system box, and not on stderr: the text is in the window.
  grep -q "$text" "$work/out.log" && { echo "$name: the message went to stderr"; failed=1; }
  shown 101115 || { echo "$name: the prompt shows no OK button"; failed=1; }
  # The prompt's own dark panel, as the string prompt's.
  read -r r g b <<<"$(e2e_channels $((wx + ww / 2)) $((wy + 4)))"
  { [ "$r" -lt 90 ] && [ "$g" -lt 90 ] && [ "$b" -lt 110 ]; } || { echo "$name: the prompt is not the dark panel ($r $g $b)"; failed=1; }

  # While it is up the rest of the window takes no input: a drag on the canvas paints nothing.
  canvas_crop "$name-before"
  e2e_stroke "$cx" $((cy + 120))
  sleep 0.5
  canvas_crop "$name-during"
  [ "$(e2e_changed "$name-before" "$name-during")" -eq 0 ] || { echo "$name: the canvas took a stroke under the prompt"; failed=1; }
  shown 101100 || { echo "$name: the prompt went on a click outside it"; failed=1; }

  # Escape closes it with its answer; the program goes on: the same stroke now paints.
  e2e_key Escape
  wait_shown 101100 0 || { echo "$name: Escape did not close the prompt"; failed=1; }
  e2e_stroke "$cx" $((cy + 120))
  sleep 0.5
  canvas_crop "$name-after"
  [ "$(e2e_changed "$name-before" "$name-after")" -gt 0 ] || { echo "$name: the stroke after the prompt painted nothing"; failed=1; }
  e2e_close
}

run_language en_US.UTF-8 english "This file is not a Tintora painting."
run_language de_DE.UTF-8 german "Diese Datei ist kein Tintora-Bild."
exit "$failed"
