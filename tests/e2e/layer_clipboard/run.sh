#!/usr/bin/env bash
# A layer copied with Ctrl+C pastes with Ctrl+V: in the same program (a third entry holding the same
# paint), and in a second copy of the program on the same display, which takes it from the first over the X clipboard: its panel gains the entry, its canvas
# shows the stroke and the pasted layer holds the painted cells.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on

e2e_open_main "$program"
e2e_geometry
. "$(dirname "$0")/../layers/layer_steps.sh"
start_ready
failed=0
fail() { echo "$*"; failed=1; }

# 1. A new layer with a stroke on it, copied.
panel_menu 0
wait_entries 2
stroke 0
wait_for painted_row 0 || { echo "the stroke left no paint"; cat "$work/out.log"; exit 1; }
settle painted
thumb_crop painted_thumb 0
e2e_key_idle ctrl+c

# 2. Pasted in the same program: a third entry on top, whose thumbnail is the copied layer's, and the
# canvas unchanged (the same paint lies twice over the paper).
e2e_key_idle ctrl+v
wait_entries 3
thumb_crop pasted_thumb 0
[ "$(like painted_thumb pasted_thumb)" -lt 50 ] || fail "the pasted entry does not show the copied paint"
wait_for painted_row 0 || fail "the stroke left the canvas after the paste"

# 3. A second copy of the program with its own folders, while the first stays running (out of
# sight, still serving the clipboard). The second writes a widget map of its own.
first_pid="$app_pid"
first_window="$window"
first_map="$e2e_map"
xdotool windowunmap --sync "$first_window"
second="$work/second"
mkdir -p "$second/home" "$second/data" "$second/config" "$second/cache" "$second/runtime"
chmod 700 "$second/runtime"
e2e_map="$work/widgets-second.map"
HOME="$second/home" XDG_DATA_HOME="$second/data" XDG_CONFIG_HOME="$second/config" XDG_CACHE_HOME="$second/cache" \
  XDG_RUNTIME_DIR="$second/runtime" TINTORA_E2E_MAP="$e2e_map" TINTORA_TEST_REPORT="$work/report-second.txt" \
  "$program" >"$work/out-second.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora( - .*)?$' 600
e2e_geometry
start_ready
kill -0 "$first_pid" 2>/dev/null || fail "the first program ended"

# 4. Ctrl+V in the second program: a second entry on top, the stroke on its canvas.
e2e_key_idle ctrl+v
wait_entries 2
wait_for painted_row 0 && echo "the second program shows the pasted stroke" ||
  { fail "the pasted layer does not show on the second program's canvas"; cat "$work/out-second.log"; }
e2e_close
cells="$(sed -n 's/^painted-cells //p' "$work/report-second.txt")"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || fail "the pasted layer holds too few painted cells: ${cells:-none}"
echo "the pasted layer holds $cells painted cells"

# 5. The first program closes as usual.
app_pid="$first_pid"
window="$first_window"
e2e_map="$first_map"
xdotool windowmap --sync "$window"
e2e_close
exit "$failed"
