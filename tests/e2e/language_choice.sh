#!/usr/bin/env bash
# The language the program starts in: with no stored choice it follows LANG (German here, whose folder
# is installed) without writing a choice; a stored "EN" wins over LANG. The program's exit report names
# the language and the new painting, whose name comes from the string file that was read.
# Usage: language_choice.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start 320 370
export SDL_AUDIODRIVER=dummy
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"

# run_once <LANG>: starts the program, closes it, leaves the report in $work/report.txt.
run_once() {
  rm -f "$work/report.txt"
  LANG="$1" LC_ALL="$1" TINTORA_TEST_REPORT="$work/report.txt" "$program" >"$work/out.log" 2>&1 &
  app_pid=$!
  e2e_find_window '^Tintora$' 600
  sleep 0.5
  e2e_close
  cat "$work/report.txt"
}

failed=0
run_once de_DE.UTF-8
grep -qx "language DE" "$work/report.txt" || { echo "LANG=de_DE did not choose German"; failed=1; }
grep -qx "painting Unbenannt" "$work/report.txt" || { echo "the German string file was not read"; failed=1; }
[ ! -e "$support/language.prs" ] || { echo "a choice was written although none was needed"; failed=1; }

mkdir -p "$support"
printf 'E\0N\0' >"$support/language.prs"
run_once de_DE.UTF-8
grep -qx "language EN" "$work/report.txt" || { echo "the stored EN was not used"; failed=1; }
grep -qx "painting Untitled" "$work/report.txt" || { echo "the English string file was not read"; failed=1; }
[ "$(od -An -tx1 "$support/language.prs" | tr -d ' \n')" = "45004e00" ] || { echo "the choice file changed"; failed=1; }
exit "$failed"
