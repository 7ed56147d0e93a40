#!/usr/bin/env bash
# A session that ends (SIGTERM) with a changed painting saves it as the restart painting without a
# question; the next plain start brings it back, changed, under its own name and bound to its own
# file, which is left as it was; the restart files are gone then. A session that ends with an
# unchanged painting leaves no restart painting.
# Usage: restart_painting.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
export SDL_AUDIODRIVER=dummy
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"

# report_cells: the painted cells of the last report.
report_cells() { sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt"; }

# end_session: SIGTERM to the running program, which must end by itself with code 0 and no question.
end_session() {
  local rc
  kill -TERM "$app_pid"
  e2e_wait_state 60 e2e_ended
  kill -0 "$app_pid" 2>/dev/null && { echo "the program did not end on SIGTERM"; exit 1; }
  wait "$app_pid"
  rc=$?
  app_pid=""
  echo "exit code after SIGTERM: $rc"
  [ "$rc" -eq 0 ] || { cat "$work/out.log"; exit 1; }
  grep -q "Do you want to save" "$work/out.log" && { echo "the session end asked a question"; exit 1; }
  return 0
}

# start_idle [arguments...]: starts the program with a fresh widget map and waits until its main
# window shows and it has gone idle.
start_idle() {
  e2e_map_on
  e2e_mark
  e2e_open_main "$program" "$@"
  e2e_wait_idle 60
}

# paint_and_end [arguments...]: starts the program, paints a stroke across the canvas, ends the session.
paint_and_end() {
  start_idle "$@"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  e2e_stroke_idle $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  end_session
}

failed=0
# restore_and_check <name> <file>: a plain start; the painting it shows holds the stroke, has the name
# and the file, and is changed (closing it asks about saving, answered with don't save); the restart
# files are gone.
restore_and_check() {
  local cells
  rm -f "$work/report.txt"
  start_idle
  e2e_focus
  e2e_mark
  xdotool key --clearmodifiers alt+F4
  # The question is answered once the map shows it: an idle line can come before the question does.
  e2e_wait_state 60 e2e_ended_or_prompt
  if kill -0 "$app_pid" 2>/dev/null; then
    xdotool key --clearmodifiers n
  else
    echo "the restored painting closed without a question: it was not marked changed"; failed=1
  fi
  e2e_wait_state 60 e2e_ended
  kill -0 "$app_pid" 2>/dev/null && { echo "the program did not close"; exit 1; }
  wait "$app_pid"
  app_pid=""
  cat "$work/report.txt"
  cells="$(report_cells)"
  [ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the plain start did not bring the painting back: ${cells:-none}"; failed=1; }
  e2e_expect painting "$1" || true
  e2e_expect painting-file "$2" || true
  [ "$e2e_failed" -eq 0 ] || failed=1
  [ -e "$support/TZRestart.tzp" ] && { echo "the restart painting was left behind"; failed=1; }
  [ -e "$support/TZRestart.txt" ] && { echo "the restart note was left behind"; failed=1; }
  return 0
}

# 1. A new painting with a stroke, then the end of the session.
paint_and_end
[ -s "$support/TZRestart.tzp" ] || { echo "no restart painting"; ls -la "$support"; exit 1; }
cp "$support/TZRestart.tzp" "$work/painting.tzp"

# 2. A plain start brings it back as the changed, never saved painting it was.
restore_and_check "Untitled" ""

# 3. A painting opened from its file, painted on, then the session ends: it comes back bound to that
# file, which keeps its old content.
cp "$work/painting.tzp" "$work/before.tzp"
paint_and_end "$work/painting.tzp"
[ -s "$support/TZRestart.tzp" ] || { echo "no restart painting for the opened file"; exit 1; }
restore_and_check "painting" "$work/painting.tzp"
cmp -s "$work/painting.tzp" "$work/before.tzp" || { echo "the painting's own file was written over"; failed=1; }

# 4. An unchanged painting leaves no restart painting.
start_idle
end_session
[ -e "$support/TZRestart.tzp" ] && { echo "an unchanged painting left a restart painting"; failed=1; }
exit "$failed"
