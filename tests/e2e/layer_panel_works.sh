#!/usr/bin/env bash
# Starts the real program on a private X server with a painting of two layers and works the layer
# panel at the right edge: a click on the upper entry makes its layer current (the highlight moves),
# a stroke paints on it, its visibility toggle hides it (the paint leaves the canvas) and shows it
# again (the canvas comes back exactly), its information button opens the layer information pane
# whose blend-mode menu gives it another mode (the pane and the entry's blend indicator show it), and
# the panel menu's Flatten merges the two (the panel loses an entry, the stroke stays).
# The panel offers no row that adds a paint layer or merges one down, so the two layers come from a
# painting file; Flatten is the panel's merge.
# Usage: layer_panel_works.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start 611 660

export SDL_AUDIODRIVER=dummy
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing: skipped"; exit $skip; }
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"

# A painting of two empty layers, the lower one current: the end of a first session leaves its
# one-layer painting as the restart painting, whose layer (paint data and properties) goes in twice.
# The upper copy's paper gets opacity 0 (the paper record's eighth value), as a layer added above
# another has.
"$program" >"$work/out.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora( - .*)?$' 600
sleep 1
kill -TERM "$app_pid"
for i in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid"
app_pid=""
[ -s "$support/TZRestart.tzp" ] || { echo "no restart painting"; cat "$work/out.log"; exit 1; }
python3 - "$support/TZRestart.tzp" "$work/two.tzp" <<'SPLICE' || exit 1
import struct, sys
data = open(sys.argv[1], "rb").read()
def chunk(at, kind):
    if data[at:at + 4] != struct.pack("<I", kind): return None
    return at + 12 + struct.unpack("<q", data[at + 4:at + 12])[0]
at = data.find(struct.pack("<I", 0xFF003086))
while at >= 0:
    properties = chunk(at, 0xFF003086)
    end = chunk(properties, 0xFF003302) if properties and properties < len(data) else None
    if end and chunk(at + 12, 0xFF003087) == at + 64:
        upper = bytearray(data[at:end])
        upper[52:56] = struct.pack("<f", 0.0)
        open(sys.argv[2], "wb").write(data[:end] + upper + data[end:])
        sys.exit(0)
    at = data.find(struct.pack("<I", 0xFF003086), at + 1)
print("no layer in the restart painting")
sys.exit(1)
SPLICE

TINTORA_TEST_REPORT="$work/report.txt" "$program" "$work/two.tzp" >"$work/out.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora( - .*)?$' 600
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))

channels() {
  e2e_pixel "$1" "$2" | sed -n 's/.*#\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\).*/\1 \2 \3/p' |
    { read -r r g b; echo "$((16#$r)) $((16#$g)) $((16#$b))"; }
}
shot() { import -window root "$work/screen.png"; }
# crop <name> <x> <y> <w> <h>: a piece of the last screenshot.
crop() { convert "$work/screen.png" -crop "$4x$5+$2+$3" +repage "$work/$1.png"; }
# changed <a> <b>: how many pixels differ between two crops.
changed() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | sed 's/[ .].*//'; }
# wait_for <condition...>: screenshots until the condition holds, for up to 30 s; 1 when it never did.
wait_for() {
  local attempt
  for attempt in $(seq 1 60); do
    sleep 0.5
    shot
    "$@" && return 0
  done
  return 1
}
click() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
}
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --clearmodifiers "$1"
}
paper_at_centre() {
  read -r r g b <<<"$(channels "$cx" "$cy")"
  [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ]
}
# find_panel: sets panel_top, panel_left and panel_height from the last screenshot. The panel is the
# dark block that reaches the window's right edge below the menu bar; 21 px into it, between the
# menu button and the entries, a row holds nothing but its background, and so does its left column.
# dark_run <crop>: the first dark pixel's place along a one-pixel line of the screenshot, and how
# many dark pixels follow on from it.
dark_run() {
  convert "$work/screen.png" -crop "$1" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\): (\([0-9]*\),.*/\1 \2 \3/p' |
    awk '{ at = $1 + $2 } $3 < 160 && first == "" { first = at } $3 >= 160 && first != "" { print first, at - first; exit }'
}
find_panel() {
  local run
  run="$(dark_run "1x$((HEIGHT - 40))+$((X + WIDTH - 4))+$((Y + 40))")"
  [ -n "$run" ] || return 1
  panel_top=$((Y + 40 + ${run% *}))
  panel_left="$(convert "$work/screen.png" -crop "${WIDTH}x1+$X+$((panel_top + 21))" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),0: (\([0-9]*\),.*/\1 \2/p' | sort -n -r |
    awk '$2 >= 160 { print $1 + 1; exit }')"
  [ -n "$panel_left" ] || return 1
  panel_left=$((X + panel_left))
  run="$(dark_run "1x$((Y + HEIGHT - panel_top))+$((panel_left + 1))+$panel_top")"
  [ -n "$run" ] || return 1
  panel_height="${run#* }"
}
ready() { paper_at_centre && find_panel; }

wait_for ready || { echo "no white paper or no layer panel"; cat "$work/out.log"; exit 1; }
echo "layer panel at $panel_left,$panel_top, $panel_height px high"
# The entry list starts 14, 22 into the panel with the top layer's entry; an entry without a name is
# 72 px high (the 60 px thumbnail at 30, 5). In an entry the visibility toggle is the 18 px square at
# 6, 6, the information button the 16 px square at 7, 30, the blend indicator the 16 px square 4 px
# from its right edge at y 6. The panel reaches 6 px past the window's right edge, the entries 21 px
# less far than the panel.
entry_x=$((panel_left + 14))
entry_width=$((X + WIDTH + 6 - panel_left - 21))
top_y=$((panel_top + 22))
bottom_y=$((top_y + 72))
eye_x=$((entry_x + 15))
eye_y=$((top_y + 15))
info_x=$((entry_x + 15))
info_y=$((top_y + 38))
away() { xdotool mousemove --sync "$cx" $((cy + 200)); }

# Each entry's strip left of its thumbnail, where only the highlight changes.
strips() { crop "$1_top" "$entry_x" "$top_y" 28 72; crop "$1_bottom" "$entry_x" "$bottom_y" 28 72; }
strips lower_current

failed=0
# 1. A click on the top entry, right of its thumbnail, makes its layer the current one: the
# highlight moves up.
click $((entry_x + entry_width - 15)) $((top_y + 45))
away
moved() { strips upper_current; [ "$(changed lower_current_top upper_current_top)" -gt 50 ] &&
  [ "$(changed lower_current_bottom upper_current_bottom)" -gt 50 ]; }
wait_for moved || { echo "the highlight did not move to the entry clicked"; failed=1; }

# 2. A stroke on that layer, as in the stroke test.
xdotool mousemove --sync $((cx - 150)) "$cy"
sleep 0.2
xdotool mousedown 1
sleep 0.5
for step in $(seq 1 30); do
  xdotool mousemove $((cx - 150 + step * 10)) "$cy"
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
away

# probe_stroke: how many of five probes along the drag show the blue paint.
probe_stroke() {
  local dx painted=0
  for dx in -100 -50 0 50 100; do
    read -r r g b <<<"$(channels $((cx + dx)) "$cy")"
    if [ "$r" -le 170 ] && [ "$b" -gt "$r" ]; then painted=$((painted + 1)); fi
  done
  echo "$painted"
}
paint_along_stroke() { [ "$(probe_stroke)" -eq 5 ]; }
paper_along_stroke() { [ "$(probe_stroke)" -eq 0 ]; }
stroke_crop() { crop "$1" $((cx - 170)) $((cy - 40)) 340 80; }
eye_crop() { crop "$1" $((eye_x - 9)) $((eye_y - 9)) 18 18; }

wait_for paint_along_stroke || { echo "the stroke left no paint"; cat "$work/out.log"; exit 1; }
# The picture that must come back: the stroke once it has settled.
still() { cp "$work/now.png" "$work/shown.png" 2>/dev/null; stroke_crop now; [ "$(changed shown now)" = 0 ]; }
stroke_crop now
wait_for still || echo "the canvas kept changing after the stroke"
eye_crop eye_shown

# 3. The visibility toggle hides the layer: the stroke's paint leaves the canvas.
click "$eye_x" "$eye_y"
away
if wait_for paper_along_stroke; then
  echo "hidden: the stroke is gone"
  eye_crop eye_hidden
  [ "$(changed eye_shown eye_hidden)" -gt 0 ] || { echo "the toggle does not show the hidden state"; failed=1; }
else
  echo "the toggle did not hide the layer: $(probe_stroke) of 5 probes still show paint"; failed=1
fi

# A second click shows it again, exactly as before.
click "$eye_x" "$eye_y"
away
back() { stroke_crop back; [ "$(changed shown back)" = 0 ]; }
if wait_for back; then
  echo "shown: the canvas is as before"
else
  echo "the canvas did not come back: $(changed shown back) pixels differ"; failed=1
fi

# 4. The information button opens the layer information pane to the left of the entry: its right
# edge at the button's left, its opacity row (24 px at y 40) level with the button. Its blend row's
# bar (22 px high, 1 px into the row at y 70) reaches the pane's right edge; the bar opens the
# blend-mode menu under it, whose second row (22 px rows, the first centred 20 px under the menu's
# top) is "Darken". The entry then shows its blend indicator.
pane_right=$((entry_x + 7))
pane_top=$((info_y - 52))
blend_x=$((pane_right - 25))
blend_y=$((pane_top + 82))
pane_crop() { crop "$1" $((pane_right - 170)) "$pane_top" 160 100; }
blend_crop() { crop "$1" $((pane_right - 90)) $((pane_top + 71)) 90 22; }
menu_crop() { crop "$1" $((blend_x - 60)) $((pane_top + 100)) 100 60; }
indicator_crop() { crop "$1" $((entry_x + entry_width - 4 - 16)) $((top_y + 6)) 16 16; }
shot
pane_crop no_pane
menu_crop no_menu
indicator_crop normal
click "$info_x" "$info_y"
pane_open() { pane_crop pane; [ "$(changed no_pane pane)" -gt 1000 ]; }
if wait_for pane_open; then
  echo "the information pane opened"
  blend_crop blend_before
  click "$blend_x" "$blend_y"
  menu_open() { menu_crop menu; [ "$(changed no_menu menu)" -gt 500 ]; }
  if wait_for menu_open; then
    click $((blend_x - 40)) $((pane_top + 93 + 42))
    away
    mode_shown() { blend_crop blend_after; [ "$(changed blend_before blend_after)" -gt 20 ]; }
    wait_for mode_shown || { echo "the blend bar still shows the old mode"; failed=1; }
  else
    echo "the blend-mode menu did not open"; failed=1
  fi
  key Escape
  pane_closed() { pane_crop pane; [ "$(changed no_pane pane)" -lt 50 ]; }
  wait_for pane_closed || { echo "Escape did not close the information pane"; failed=1; }
  indicated() { indicator_crop darken; [ "$(changed normal darken)" -gt 20 ]; }
  wait_for indicated || { echo "the entry shows no blend indicator"; failed=1; }
else
  echo "the information button did not open the information pane"; failed=1
fi

# 5. The panel menu's last row flattens the two layers into one: the panel loses an entry and the
# stroke stays. The menu opens left of the menu button (18 px, 4 px from the panel's right edge at
# y 2) from its bottom, in 22 px rows, the first centred 20 px under its top.
height_before="$panel_height"
click $((X + WIDTH + 6 - 4 - 9)) $((panel_top + 11))
sleep 1
click $((X + WIDTH - 60)) $((panel_top + 20 + 20 + 44))
away
shorter() { find_panel && [ "$panel_height" -le $((height_before - 50)) ]; }
if wait_for shorter; then
  echo "the panel lost an entry: $height_before px high, now $panel_height"
else
  echo "the panel did not lose an entry: $height_before px high, now $panel_height"; failed=1
fi
wait_for paint_along_stroke || { echo "the stroke left the canvas with the flattening"; failed=1; }

e2e_close
cat "$work/report.txt" 2>/dev/null || { echo "no report"; exit 1; }
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt")"
[ -n "$cells" ] && [ "$cells" -gt 500 ] || { echo "the layer holds too few painted cells: ${cells:-none}"; failed=1; }
exit "$failed"
