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
e2e_map_on
export SDL_AUDIODRIVER=dummy

# The stand-in dialog of the session answers from a list and records how it was asked.
answer() { e2e_answer "$1"; }
# wait_for_file <path>: waits until the file exists and is not empty.
wait_for_file() { e2e_wait_file "$1"; }
# dialog_calls: how many times the dialog was asked.
dialog_calls() { e2e_dialog_calls; }
# shortcut <key> <n>: the key, then waits until the dialog has answered the n-th time and the program
# has handled the answer.
shortcut() {
  e2e_mark
  e2e_key "$1"
  e2e_wait_dialog "$2" || { echo "$1 did not bring the file dialog"; cat "$work/out.log"; exit 1; }
}
png_written() { identify "$1" 2>/dev/null | grep -q ' PNG '; }

e2e_mark
e2e_open_main "$program"
e2e_geometry
e2e_wait_idle 60
e2e_stroke_idle "$cx" "$cy"

failed=0
# 1. Save of a painting never saved asks for a file; a cancelled dialog writes nothing.
answer cancel
shortcut ctrl+s 1
[ "$(dialog_calls)" -eq 1 ] || { echo "Ctrl+S did not ask for a file"; failed=1; }
grep -q -- '--save' "$work/dialog.log" || { echo "the save dialog was not a save dialog"; failed=1; }
ls "$work"/*.tzp >/dev/null 2>&1 && { echo "a cancelled save wrote a file"; failed=1; }

answer "$work/first.tzp"
shortcut ctrl+s 2
wait_for_file "$work/first.tzp" || { echo "Ctrl+S did not save"; cat "$work/dialog.log"; failed=1; }

# 2. Export writes an image of the type its name asks for.
answer "$work/first.png"
shortcut ctrl+e 3
wait_for_file "$work/first.png" || { echo "Ctrl+E did not export"; failed=1; }
if [ -s "$work/first.png" ]; then
  e2e_wait_state 30 png_written "$work/first.png" ||
    { echo "the export is not a PNG: $(identify "$work/first.png")"; failed=1; }
fi

# 3. Open: the saved painting comes back under its name. Nothing is modified since the save, so no
# question comes first.
cp "$work/first.tzp" "$work/second.tzp"
answer "$work/second.tzp"
shortcut ctrl+o 4
calls="$(dialog_calls)"
[ "$calls" -eq 4 ] || { echo "expected four dialogs, saw $calls"; cat "$work/dialog.log"; failed=1; }

e2e_close
cat "$work/report.txt" 2>/dev/null || { echo "no report"; exit 1; }
grep -qx "painting second" "$work/report.txt" || { echo "Ctrl+O did not open the painting"; failed=1; }
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt")"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the opened painting lost its paint: ${cells:-none}"; failed=1; }
exit "$failed"
