#!/usr/bin/env bash
# The file shortcuts run their flows through the desktop's file dialog: Ctrl+S saves a painting that
# was never saved under the name the dialog gives, Ctrl+E exports it as an image, Ctrl+O opens a
# painting, and a cancelled dialog changes nothing. The dialog program is a stand-in on PATH that
# answers from a list and records how it was asked.
# Usage: file_shortcuts.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
export SDL_AUDIODRIVER=dummy

# The stand-in dialog of the session answers from a list and records how it was asked.
answer() { e2e_answer "$1"; }
# wait_for_file <path>: waits until the file exists and is not empty.
wait_for_file() {
  local i
  for i in $(seq 1 150); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}
# dialog_calls: how many times the dialog was asked.
dialog_calls() { e2e_dialog_calls; }
key() { e2e_key "$1"; }

e2e_open_main "$program"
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

failed=0
# 1. Save of a painting never saved asks for a file; a cancelled dialog writes nothing.
answer cancel
key ctrl+s
sleep 2
[ "$(dialog_calls)" -eq 1 ] || { echo "Ctrl+S did not ask for a file"; failed=1; }
grep -q -- '--save' "$work/dialog.log" || { echo "the save dialog was not a save dialog"; failed=1; }
ls "$work"/*.tzp >/dev/null 2>&1 && { echo "a cancelled save wrote a file"; failed=1; }

answer "$work/first.tzp"
key ctrl+s
wait_for_file "$work/first.tzp" || { echo "Ctrl+S did not save"; cat "$work/dialog.log"; failed=1; }

# 2. Export writes an image of the type its name asks for.
answer "$work/first.png"
key ctrl+e
wait_for_file "$work/first.png" || { echo "Ctrl+E did not export"; failed=1; }
if [ -s "$work/first.png" ]; then
  sleep 0.5
  identify "$work/first.png" | grep -q ' PNG ' || { echo "the export is not a PNG: $(identify "$work/first.png")"; failed=1; }
fi

# 3. Open: the saved painting comes back under its name. Nothing is modified since the save, so no
# question comes first.
cp "$work/first.tzp" "$work/second.tzp"
answer "$work/second.tzp"
key ctrl+o
sleep 3
calls="$(dialog_calls)"
[ "$calls" -eq 4 ] || { echo "expected four dialogs, saw $calls"; cat "$work/dialog.log"; failed=1; }

e2e_close
cat "$work/report.txt" 2>/dev/null || { echo "no report"; exit 1; }
grep -qx "painting second" "$work/report.txt" || { echo "Ctrl+O did not open the painting"; failed=1; }
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt")"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the opened painting lost its paint: ${cells:-none}"; failed=1; }
exit "$failed"
