#!/usr/bin/env bash
# The language the program starts in: with no stored choice it follows LANG (German here, whose folder
# is installed) without writing a choice; a stored "EN" wins over LANG. The program's exit report names
# the language and the new painting, whose name comes from the string file that was read.
# Usage: language_choice.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
export SDL_AUDIODRIVER=dummy
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"

# run_once <LANG>: one run in that language; the report is left in $work/report.txt.
run_once() { LANG="$1" LC_ALL="$1" e2e_report_run "$program"; }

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
