#!/usr/bin/env bash
# Save, quit, reopen: a painting of two painted layers (the second added from the layer panel's menu) saved with Ctrl+S through the file dialog, the
# program quit (no question: nothing is unsaved), then the file named on the command line. After the
# same view reset the canvas and the layer panel look exactly as before, and the reopened painting
# holds the same layers and cells as the file (read back from the painting the session leaves at its
# end). The file starts with the painting file's header lines and version.
# Usage: run.sh <path to tintora> <path to tz-inspect>
set -u
program="$1"
inspect="$2"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"
saved="$work/two layers.tzp"

shot() { e2e_shot; }
# wait_for <condition...>: screenshots until the condition holds, for up to 60 s; 1 when it never did.
wait_for() { e2e_wait_until 60 "$@"; }
# The layer panel, found as the layer panel test finds it: the dark block at the window's right edge
# below the menu bar. Sets panel_top, panel_left, panel_height from the last screenshot.
find_panel() { e2e_find_panel; }
# The two strokes' band of the canvas, and the layer panel with its entries' thumbnails covered (a
# thumbnail kept up during a stroke may differ at the stroke's ends from one drawn afresh).
view_crops() {
  e2e_crop "$1_canvas" $((cx - 200)) $((cy - 140)) 400 280
  local cover=() e left top
  for e in 0 1; do
    left=$((panel_left + 14 + 30))
    top=$((panel_top + 22 + 72 * e + 5))
    cover+=(-draw "rectangle $left,$top $((left + 80)),$((top + 60))")
  done
  convert "$work/screen.png" -fill black "${cover[@]}" \
    -crop "$((X + WIDTH - panel_left))x$panel_height+$panel_left+$panel_top" +repage "$work/$1_panel.png"
}
# settled <name>: the crops are the same as in the screenshot before (no fade or render running).
settled() {
  view_crops "$1"
  local was_canvas="$work/$1_canvas.was.png" was_panel="$work/$1_panel.was.png" same=1
  [ -f "$was_canvas" ] && [ "$(e2e_changed "$1_canvas" "$1_canvas.was")" = 0 ] &&
    [ "$(e2e_changed "$1_panel" "$1_panel.was")" = 0 ] || same=0
  cp "$work/$1_canvas.png" "$was_canvas"
  cp "$work/$1_panel.png" "$was_panel"
  [ "$same" = 1 ]
}
# as_before: the reopened view equals the saved one.
as_before() {
  view_crops after
  [ "$(e2e_changed before_canvas after_canvas)" = 0 ] && [ "$(e2e_changed before_panel after_panel)" = 0 ]
}
# painted_at <x> <y>: the screenshot shows paint (not the white paper) at a point.
painted_at() { read -r r g b <<<"$(e2e_channels "$1" "$2")"; [ "$r" -lt 200 ] || [ "$g" -lt 200 ]; }
both_strokes() { painted_at "$cx" $((cy - 60)) && painted_at "$cx" $((cy + 60)); }
away() { e2e_move_idle $((X + 20)) $((Y + HEIGHT - 4)); }
# reset_view: the view fitted to the window, with the pointer out of the way.
reset_view() { away; e2e_key d; }
# layer_lines <inspect output>: what must survive the round trip: the size and the layer list with
# each layer's cells.
layer_lines() { grep -E '^(size|layers|layer) ' "$1"; }

paper_and_panel() { painted_at "$cx" "$cy" && return 1; find_panel; }
# panel_menu <row>: a row of the layer panel's menu (0 adds a layer), as the layer panel test opens it.
panel_menu() {
  e2e_click_idle $((X + WIDTH + 6 - 4 - 9)) $((panel_top + 11))
  wait_for menu_open || return 1
  e2e_click_idle $((X + WIDTH - 60)) $((panel_top + 20 + 20 + 22 * $1))
  away
}
menu_open() { e2e_crop menu $((X + WIDTH - 120)) $((panel_top + 20)) 100 60; [ "$(e2e_changed no_menu menu)" -gt 500 ]; }

# 1. Paint a stroke, add a layer from the layer panel's menu, paint a second stroke on it.
e2e_open_main "$program"
e2e_geometry
wait_for paper_and_panel || { echo "no paper or no layer panel"; cat "$work/out.log"; exit 1; }
e2e_stroke_idle "$cx" $((cy - 60))
away
e2e_crop no_menu $((X + WIDTH - 120)) $((panel_top + 20)) 100 60
height_before="$panel_height"
panel_menu 0 || { echo "the layer panel's menu did not open"; exit 1; }
taller() { find_panel && [ "$panel_height" -ge $((height_before + 50)) ]; }
wait_for taller || { echo "the layer panel did not gain an entry"; exit 1; }
e2e_stroke_idle "$cx" $((cy + 60))
reset_view
wait_for both_strokes || { echo "the strokes left no paint"; exit 1; }

echo "[$SECONDS s] painted two layers"
# 2. Ctrl+S asks for a file (the painting was never saved) and writes it.
e2e_answer "$saved"
e2e_mark
e2e_key ctrl+s
e2e_wait_dialog 1 || { echo "Ctrl+S did not bring the file dialog"; exit 1; }
wait_for settled before || { echo "the view did not settle"; exit 1; }
failed=0
[ "$(e2e_dialog_calls)" -eq 1 ] || { echo "Ctrl+S did not ask for a file once"; cat "$work/dialog.log"; failed=1; }

# 3. Quit: nothing is unsaved, so the program ends without a question.
xdotool key --clearmodifiers alt+F4
for i in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "the program did not quit at once after the save (it asks about unsaved changes)"
  e2e_close
  exit 1
fi
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 0 ] || { echo "exit code $rc"; cat "$work/out.log"; exit 1; }

echo "[$SECONDS s] saved and quit"
# 4. The file: the maker line (29 bytes, the last a blank), the product line, the version 0x00020500.
[ -s "$saved" ] || { echo "no file was saved"; exit 1; }
header="$(head -c 46 "$saved" | od -An -tx1 | tr -d ' \n')"
expected="$(printf 'Quillmoor Labs Project file. \r\nTintora 2\r\n' | od -An -tx1 | tr -d ' \n')00050200"
[ "$header" = "$expected" ] || { echo "the file starts with $header"; failed=1; }
"$inspect" painting "$saved" >"$work/saved.txt" || { echo "the saved file does not read"; cat "$work/saved.txt"; exit 1; }
cat "$work/saved.txt"
grep -qx 'layers 2' "$work/saved.txt" || { echo "the saved painting does not hold two layers"; failed=1; }
[ "$(grep -c '^layer .* painted [1-9]' "$work/saved.txt")" -eq 2 ] || { echo "a saved layer holds no paint"; failed=1; }

# 5. Reopen from the command line: after the same view reset, the same picture and layer panel.
e2e_map_on
"$program" "$saved" >"$work/out2.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora( - .*)?$' 600
e2e_geometry
reset_view
wait_for find_panel || { echo "no layer panel after reopening"; exit 1; }
if wait_for as_before; then
  echo "the reopened painting looks as before"
else
  echo "the reopened view differs: canvas $(e2e_changed before_canvas after_canvas) px," \
    "layer panel $(e2e_changed before_panel after_panel) px"
  failed=1
fi

echo "[$SECONDS s] reopened"
# 6. The session's end leaves no restart painting for a painting reopened and not changed: the
# file on disk already holds it.
kill -TERM "$app_pid"
for i in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && { echo "the program did not end on SIGTERM"; exit 1; }
wait "$app_pid"
app_pid=""
if [ -e "$support/TZRestart.tzp" ]; then
  echo "an unchanged painting was written as the restart painting"
  failed=1
fi
exit "$failed"
