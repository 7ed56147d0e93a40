#!/usr/bin/env bash
# A damaged painting named on the command line, as the desktop entry opens files: a painting saved
# by the program and then cut short. The start reports it in the program's own message prompt once
# the window is up (not on stderr, where a painter never looks), once in English and once in German;
# Escape closes the prompt and the program goes on with a new painting, its title naming no file.
# The prompts' pictures are kept as damaged-start-<language>.png.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
saved="$work/whole.tzp"
damaged="$work/damaged.tzp"
failed=0

prompt_up() { e2e_shown 101100; }
prompt_gone() { ! e2e_shown 101100; }

# 1. A painting saved with Ctrl+S through the file dialog; the program then quits without a question.
e2e_open_main "$program"
e2e_wait_idle 60
e2e_geometry
e2e_require_paper "$cx" "$cy"
e2e_stroke_idle "$cx" "$cy"
e2e_answer "$saved"
e2e_mark
e2e_key ctrl+s
e2e_wait_idle
written() { [ -s "$saved" ]; }
e2e_wait_until 60 written || { echo "Ctrl+S wrote no painting"; cat "$work/out.log"; exit 1; }
e2e_close

# 2. Cut short: the first half of the file.
size="$(stat -c %s "$saved")"
head -c $((size / 2)) "$saved" >"$damaged"
echo "saved $size bytes, kept $((size / 2))"

# 3. Started with the damaged file, the boxes going to the window: the prompt comes up over the
# window with its OK button, and the text is not on stderr.
unset TINTORA_MESSAGE_BOXES
run_language() {
  local lang="$1" name="$2"
  e2e_mark
  e2e_open_main env LANG="$lang" LC_ALL="$lang" "$program" "$damaged"
  e2e_wait_until 60 prompt_up || {
    echo "$name: no message prompt came at the start"
    cat "$work/out.log"
    failed=1
    e2e_close
    return
  }
  e2e_wait_idle 60
  e2e_shot
  e2e_widget_rect 101100
  e2e_crop "damaged-start-$name" "$wx" "$wy" "$ww" "$wh"
  cp "$work/screen.png" "$work/damaged-start-$name-window.png"
  e2e_shown 101115 || { echo "$name: the prompt shows no OK button"; failed=1; }
  if grep -q '^\[' "$work/out.log"; then
    echo "$name: a message went to stderr:"
    grep '^\[' "$work/out.log"
    failed=1
  fi
  # Escape closes it; the program goes on with a painting of its own (a stroke paints).
  e2e_mark
  e2e_key Escape
  e2e_wait_idle
  e2e_wait_until 20 prompt_gone || { echo "$name: Escape did not close the prompt"; failed=1; }
  # The painting is tied to no file now: the title names none.
  title="$(xdotool getwindowname "$window" 2>/dev/null)"
  case "$title" in
    *damaged*) echo "$name: the title \"$title\" still names the damaged file"; failed=1 ;;
    *) echo "$name: the title reads \"$title\"" ;;
  esac
  e2e_geometry
  e2e_require_paper "$cx" $((cy + 120))
  echo "$name: the damaged painting was reported in the window's prompt"
  e2e_close
}
run_language en_US.UTF-8 english
run_language de_DE.UTF-8 german
exit "$failed"
