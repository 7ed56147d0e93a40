#!/usr/bin/env bash
# Export as PNG and as PSD: a painted picture saved (Ctrl+S) and exported twice (Ctrl+E) through the
# file dialog, once over a file that is in the way, and once into a folder that does not exist, which
# the program reports instead of passing over in silence. Both written exports read back at the painting's size, and
# the PNG's pixels equal the PSD's merged image and the full-size composite stored in the saved file.
# Usage: run.sh <path to tintora> <path to tz-inspect>
set -u
program="$1"
inspect="$2"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on

painting="$work/picture.tzp"
png="$work/picture.png"
psd="$work/picture.psd"
# An export replaces whatever has the chosen name.
echo "not a picture" >"$png"

e2e_mark
e2e_open_main "$program"
e2e_geometry
e2e_wait_idle 60
e2e_require_paper "$cx" "$cy"
e2e_stroke_idle "$cx" "$cy"
e2e_move_idle $((X + 20)) $((Y + HEIGHT - 4))

# Save, then export twice. The program does one thing at a time: by the time it has quit, each
# command before the quit has finished writing.
# Input that arrives while a dialog is up is dropped, so each command waits until the dialog has
# answered and the program has gone idle after handling the answer.
command_through_dialog() {
  e2e_answer "$1"
  e2e_mark
  e2e_key "$2"
  e2e_wait_dialog "$3" || { echo "$2 brought no file dialog"; cat "$work/out.log"; exit 1; }
}
command_through_dialog "$painting" ctrl+s 1
command_through_dialog "$png" ctrl+e 2
command_through_dialog "$psd" ctrl+e 3
command_through_dialog "$work/no such folder/picture.png" ctrl+e 4
e2e_focus
xdotool key --clearmodifiers alt+F4
e2e_wait_state 60 e2e_ended || { echo "the program did not quit"; e2e_close; exit 1; }
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 0 ] || { echo "exit code $rc"; cat "$work/out.log"; exit 1; }

failed=0
calls="$(e2e_dialog_calls)"
[ "$calls" -eq 4 ] || { echo "expected four file dialogs, saw $calls"; cat "$work/dialog.log"; failed=1; }
# Told as a save that failed, the file named.
grep -q "The picture could not be saved there." "$work/out.log" && grep -qF "$work/no such folder/picture.png" "$work/out.log" ||
  { echo "the export into a missing folder was not reported"; cat "$work/out.log"; failed=1; }
# The export dialog offers both formats.
sed -n 2p "$work/dialog.log" | grep -q 'PNG Image' || { echo "the export dialog offers no PNG"; failed=1; }
sed -n 2p "$work/dialog.log" | grep -q 'Photoshop PSD' || { echo "the export dialog offers no PSD"; failed=1; }

"$inspect" painting "$painting" >"$work/painting.txt" || { echo "the saved painting does not read"; exit 1; }
"$inspect" image "$png" >"$work/png.txt" || { echo "the PNG export does not read"; cat "$work/out.log"; exit 1; }
"$inspect" image "$psd" >"$work/psd.txt" || { echo "the PSD export does not read"; cat "$work/out.log"; exit 1; }
cat "$work/painting.txt" "$work/png.txt" "$work/psd.txt"
value() { sed -n "s/^$1 //p" "$2"; }

size="$(value size "$work/painting.txt")"
[ "$(value size "$work/png.txt")" = "$size" ] || { echo "the PNG is not the painting's size ($size)"; failed=1; }
[ "$(value size "$work/psd.txt")" = "$size" ] || { echo "the PSD is not the painting's size ($size)"; failed=1; }
pixels="$(value pixels "$work/png.txt")"
[ "$(value pixels "$work/psd.txt")" = "$pixels" ] || { echo "the PSD's merged image differs from the PNG"; failed=1; }
composite="$(value composite "$work/painting.txt")"
[ "$composite" = "$size $pixels" ] || { echo "the stored composite ($composite) differs from the PNG"; failed=1; }
# The picture holds the stroke: not one colour all over.
grep -q '^layer 0 .* painted [1-9]' "$work/painting.txt" || { echo "the painting holds no paint"; failed=1; }
exit "$failed"
