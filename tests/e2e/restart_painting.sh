#!/usr/bin/env bash
# A session that ends (SIGTERM) saves the painting as the restart painting without a question; "-rm"
# opens it again, and so does its path on the command line.
# Usage: restart_painting.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
export SDL_AUDIODRIVER=dummy
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"

# report_cells: the painted cells of the last report.
report_cells() { sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt"; }

# 1. Paint a stroke, then end the session.
"$program" >"$work/out.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora( - .*)?$' 600
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
sleep 1
xdotool mousemove --sync $((cx - 150)) "$cy"
sleep 0.2
xdotool mousedown 1
sleep 0.5
for step in $(seq 1 30); do xdotool mousemove $((cx - 150 + step * 10)) "$cy"; sleep 0.05; done
sleep 0.3
xdotool mouseup 1
sleep 1
kill -TERM "$app_pid"
for i in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && { echo "the program did not end on SIGTERM"; exit 1; }
wait "$app_pid"
rc=$?
app_pid=""
echo "exit code after SIGTERM: $rc"
[ "$rc" -eq 0 ] || { cat "$work/out.log"; exit 1; }
[ -s "$support/TZRestart.tzp" ] || { echo "no restart painting"; ls -la "$support"; exit 1; }
grep -q "Do you want to save" "$work/out.log" && { echo "the session end asked a question"; exit 1; }

# open_with <argument>: one run with that argument; the report is left in $work/report.txt.
open_with() { e2e_report_run "$program" "$1"; }

failed=0
# 2. The restart command line.
open_with -rm
cells="$(report_cells)"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "-rm did not reopen the painting: ${cells:-none}"; failed=1; }
grep -qx "painting TZRestart" "$work/report.txt" || { echo "the restart painting has the wrong name"; failed=1; }

# 3. A painting named on the command line.
cp "$support/TZRestart.tzp" "$work/painting.tzp"
open_with "$work/painting.tzp"
cells="$(report_cells)"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the painting was not opened: ${cells:-none}"; failed=1; }
grep -qx "painting painting" "$work/report.txt" || { echo "the painting has the wrong name"; failed=1; }
exit "$failed"
