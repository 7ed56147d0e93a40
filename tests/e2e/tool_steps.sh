# Steps shared by the tool flows (tools_keys, tools_picker), sourced after xvfb_session.sh.
#
# The painting (1024 x 768 at zoom 1) fills the window when the program starts. The strokes go into a
# work area of the canvas that no pane covers: seven bands, 70 px apart, in a column. A stroke's band
# is the full width of the work area around its line; a painting tool may change pixels only there.

# Bands: 0 oil paint, 1 pencil, 2 crayon, 3 chalk, 4 ink pen, 5 the tools that lay no paint, 6 paper.
band_y() { echo $((Y + 100 + 70 * $1)); }
# Half the height of a band: the oil paint's head is the widest.
band_half() { [ "$1" -eq 0 ] && echo 36 || echo 32; }

# One thread per picture tool: the machine is shared with the program under test.
export MAGICK_THREAD_LIMIT=1

tools_failed=0
fail() { echo "FAIL: $*"; tools_failed=1; }

# tools_open <program>: starts the program on a private X server, finds the main window, sets the
# geometry ($X $Y $WIDTH $HEIGHT, the work area) and waits for white paper.
tools_open() {
  e2e_start
  # The widget map and idle lines: clicks by widget id, idle waits.
  e2e_map_on
  e2e_open_main "$1"
  e2e_geometry
  area_left=$((X + 260))
  area_top=$((Y + 62))
  area_right=$((X + 800))
  area_bottom=$((Y + 590))
  col_left=$((X + 300))
  col_right=$((X + 500))
  col_centre=$((X + 400))
  park_x=$((X + 700))
  park_y=$((Y + 700))
  picker_left=$((X - 3))
  picker_top=$((Y + HEIGHT - 169))
  e2e_require_paper "$cx" "$cy"
  away
}

# Screens are kept as uncompressed pictures ($work/<name>.ppm): quick to take and to compare.
# $work/screen.ppm is the newest, $work/last.ppm the one before the action being checked.
shot() { import -window root "$work/screen.ppm"; }
# keep <name>: a copy of the newest screen.
keep() { cp "$work/screen.ppm" "$work/$1.ppm"; }
# diff_in <a> <b> <w> <h> <x> <y>: how many pixels of a region differ between two screens.
diff_in() {
  compare -metric AE -extract "$3x$4+$5+$6" "$work/$1.ppm" "$work/$2.ppm" null: 2>&1 |
    sed 's/[ .].*//'
}
# evidence <name...>: the screens behind a failure, as pictures the artifacts keep.
evidence() {
  local name
  for name in "$@"; do convert "$work/$name.ppm" "$work/failed-$name.png" 2>/dev/null; done
}

# mark / settle: around an action. The wait first lasts until the program has handled the action,
# then until it has shown no frame for a moment (a button's tween can run on past the idle line); the
# screen is taken then.
mark() { e2e_mark; }
settle() {
  e2e_wait_idle
  e2e_quiet || echo "the screen kept changing"
  shot
}

# handled: after a step whose screen nobody looks at (the way into a menu, closing what a check left
# open): only until the program has handled it, without waiting for the screen to rest or taking it.
handled() { e2e_wait_idle; }

# away: the pointer to a place on the canvas below the work area, where its tool outline shows
# nothing that is compared.
away() {
  e2e_move_idle "$park_x" "$park_y"
  settle
}

# key <key>: the key to the window, then waits until the program has handled it.
key() { mark; e2e_key "$1"; settle; }

# widget_centre <id>: sets $px $py to the centre of the one shown widget with that id in the widget
# map, or of the one widget with the id that is not shown (the picker's empty slots are hidden
# widgets in their places); other panes reuse some of the picker's ids, so the test fails when the
# id does not name one widget so.
widget_centre() {
  local line
  line="$(awk -v id="$1" '$1 == "widget" && $2 == id { all++; a = $4 " " $5 " " $6 " " $7 }
    $1 == "widget" && $2 == id && $3 == 1 { shown++; s = $4 " " $5 " " $6 " " $7 }
    END { if (shown == 1) print s; else if (shown == 0 && all == 1) print a; else print "shown", shown + 0, "of", all + 0 }' \
    "$e2e_map" 2>/dev/null)"
  if [ "${line%% *}" = shown ] || [ -z "$line" ]; then
    echo "widget $1 is not one widget in the map (${line:-no map})"
    cp "$e2e_map" "$work/failed-widget-$1.map" 2>/dev/null
    exit 1
  fi
  read -r wx wy ww wh <<<"$line"
  px=$((wx + ww / 2)); py=$((wy + wh / 2))
}
# click_at <x> <y> [handled]: a left click (the move, the press and the release each waited for: the sampler
# takes its colour while the button is held), then the pointer goes away (a button under it would
# show its hover look) and the program settles (with handled as the third argument: has handled it).
click_at() {
  e2e_click_idle "$1" "$2"
  mark
  xdotool mousemove --sync "$park_x" "$park_y"
  "${3:-settle}"
}
# The tool picker's slot n (3 columns of 4 rows, widgets 100731 to 100742) and its size label.
slot_centre() { widget_centre $((100731 + $1)); }
click_slot() { slot_centre "$1"; click_at "$px" "$py" "${2:-settle}"; }
# slot_diff <a> <b> <slot>: pixels of the slot's button that differ between two screens.
slot_diff() { slot_centre "$3"; diff_in "$1" "$2" 30 30 $((px - 15)) $((py - 15)); }
label_diff() { diff_in "$1" "$2" 42 16 $((picker_left + 152)) $((picker_top + 148)); }
# The toolbox's navigation buttons: move, zoom, rotate.
toolbox_centre() {
  case "$1" in
    move) widget_centre 51726 ;;
    zoom) widget_centre 51727 ;;
    rotate) widget_centre 51728 ;;
  esac
}
# picker_shows_chosen <name> <slot> <how chosen> <after what>: between the screens before_<name> and
# chosen_<name>, the tool's slot shows it pressed and the slot of the tool chosen before ($previous,
# "<name>:<slot>") shows as it did before that tool was chosen; then <name> becomes $previous.
previous=""
picker_shows_chosen() {
  [ "$(slot_diff "before_$1" "chosen_$1" "$2")" != 0 ] ||
    { fail "the picker does not show the $1 chosen $3"; evidence "before_$1" "chosen_$1"; }
  if [ -n "$previous" ]; then
    [ "$(slot_diff "before_${previous%:*}" "chosen_$1" "${previous#*:}")" = 0 ] ||
      { fail "the picker still shows the ${previous%:*} chosen $4"; evidence "before_${previous%:*}" "chosen_$1"; }
  fi
  previous="$1:$2"
}
toolbox_diff() { toolbox_centre "$3"; diff_in "$1" "$2" 36 36 $((px - 18)) $((py - 18)); }

# drag <x1> <y1> <x2> <y2>: a press, eight moves on the line and a release; then the pointer goes
# away. The stroke loop reads the live pointer: each move waits until it has read the pointer there,
# and the release is handled before the pointer leaves (the loop would otherwise draw on towards the
# parking place).
drag() {
  local i points=()
  for i in 1 2 3 4 5 6 7 8; do points+=("$(($1 + ($3 - $1) * i / 8)),$(($2 + ($4 - $2) * i / 8))"); done
  e2e_drag_idle 1 "$1,$2" "${points[@]}"
  mark
  xdotool mousemove --sync "$park_x" "$park_y"
  settle
}

# change_box <a> <b> [threshold %]: "w h x y" (screen coordinates) of the smallest rectangle that
# holds every pixel of the work area that differs between two screens by more than the threshold;
# w is 0 when none does.
change_box() {
  local box w h x y
  box="$(convert "$work/$1.ppm" "$work/$2.ppm" -compose difference -composite \
    -crop "$((area_right - area_left))x$((area_bottom - area_top))+$area_left+$area_top" +repage \
    -threshold "${3:-0}%" -bordercolor black -border 1 -format '%@' info: 2>/dev/null)"
  if [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ]; then
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    echo "$w $h $((x - 1 + area_left)) $((y - 1 + area_top))"
  else
    echo "0 0 0 0"
  fi
}

# stroke_in_band <what> <band>: a stroke from left to right along the band's line; what changed
# must reach across most of the stroke and stay inside the band.
stroke_in_band() {
  local line half w h x y
  line=$(band_y "$2")
  half=$(band_half "$2")
  keep last
  drag "$col_left" "$line" "$col_right" "$line"
  keep "$1"
  read -r w h x y <<<"$(change_box last "$1")"
  echo "$1: changed ${w}x$h at $x,$y; its band is rows $((line - half)) to $((line + half))"
  [ "$w" -ge $(((col_right - col_left) * 3 / 4)) ] || { fail "$1 did not paint along its stroke"; evidence last "$1"; }
  [ "$y" -ge $((line - half)) ] && [ $((y + h)) -le $((line + half)) ] ||
    { fail "$1 changed pixels outside its band"; evidence last "$1"; }
}

# stroke_changes_nothing <what> <band>: a stroke from the band's line up across the painted bands:
# the work area stays exactly as it was (blank cells the stroke swept are drawn as bare paper).
stroke_changes_nothing() {
  local line w h x y
  line=$(band_y "$2")
  keep last
  drag "$col_left" "$line" "$col_right" $((line - 350))
  keep "$1"
  read -r w h x y <<<"$(change_box last "$1")"
  echo "$1: changed ${w}x$h in the work area"
  [ "$w" -eq 0 ] || { fail "$1 changed the canvas"; evidence last "$1"; }
}

# colour_at <x> <y> [screen]: "r g b" of a screen (by default the newest).
colour_at() {
  convert "$work/${3:-screen}.ppm" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 |
    sed -n 's/.*#\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\).*/\1 \2 \3/p' |
    { read -r r g b; echo "$((16#$r)) $((16#$g)) $((16#$b))"; }
}
# near <a> <b> <limit>: two "r g b" colours differ by at most the limit in each channel.
near() {
  local r1 g1 b1 r2 g2 b2 d
  read -r r1 g1 b1 <<<"$1"
  read -r r2 g2 b2 <<<"$2"
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    [ "${d#-}" -le "$3" ] || return 1
  done
}
# The colour picker's swatch of the current colour.
swatch() { colour_at $((X + 24)) $((Y + 136)); }

# sample_at <what> <x> <y>: a click with the colour sampler; the current colour becomes the colour
# under it, and the canvas stays as it was.
sample_at() {
  local under
  keep last
  under="$(colour_at "$2" "$3" last)"
  click_at "$2" "$3"
  keep "$1"
  echo "$1: under the sampler $under, current colour $(swatch)"
  near "$under" "$(swatch)" 12 || { fail "$1 did not take the colour under it"; evidence last "$1"; }
  [ "$(change_box last "$1")" = "0 0 0 0" ] || { fail "$1 changed the canvas"; evidence last "$1"; }
}

# paint_runs <x>: the centres of the runs of paint (not paper) down a column of the work area in the
# newest screen, one per line.
paint_runs() {
  convert "$work/screen.ppm" -crop "1x$((area_bottom - area_top))+$1+$area_top" +repage -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
    awk -v top="$area_top" '{ paint = ($2 < 200 || $3 < 200) }
      paint && start == "" { start = $1 }
      !paint && start != "" { if ($1 - start >= 2) print top + int((start + $1) / 2); start = "" }'
}

# Navigation: a drag on the canvas with the tool, checked against the screen before it.
# nav_move: the view follows the pointer: the picture moves exactly by the drag's distance.
nav_move() {
  local n
  keep last
  drag "$cx" "$cy" $((cx + 40)) $((cy + 30))
  keep "$1"
  convert "$work/last.ppm" -crop "300x300+$((cx - 200))+$((cy - 250))" +repage "$work/nav_was.ppm"
  convert "$work/$1.ppm" -crop "300x300+$((cx - 160))+$((cy - 220))" +repage "$work/nav_now.ppm"
  n="$(diff_in nav_was nav_now 300 300 0 0)"
  echo "$1: the picture moved by 40, 30 with $n pixels different"
  [ "$n" = 0 ] || { fail "$1 did not move the view with the pointer"; evidence last "$1"; }
}
# nav_zoom: a drag to the right zooms in: the outer bands of a column grow apart. The column lies
# left of the toolbox, which hangs below the menu bar and would hide the top band once zoomed.
nav_zoom() {
  local x gap_was gap_now
  x=$((col_centre - 60))
  keep last
  gap_was="$(outer_gap "$x")"
  drag "$cx" "$cy" $((cx + 50)) "$cy"
  keep "$1"
  gap_now="$(outer_gap "$x")"
  echo "$1: the outer bands were ${gap_was:-not two} px apart, now ${gap_now:-not two}"
  if [ -z "$gap_was" ] || [ -z "$gap_now" ]; then
    fail "$1: the column at $x does not hold two bands of paint to measure the zoom by"; evidence last "$1"
  elif [ $((gap_now * 100)) -le $((gap_was * 110)) ]; then
    fail "$1 did not zoom in"; evidence last "$1"
  fi
}
# outer_gap <x>: how far apart the first and the last run of paint down the column lie in the newest
# screen; nothing when fewer than two runs show.
outer_gap() {
  local runs=()
  mapfile -t runs < <(paint_runs "$1")
  [ "${#runs[@]}" -ge 2 ] && echo $((runs[${#runs[@]} - 1] - runs[0]))
  return 0
}
# nav_rotate: a drag downwards right of the centre turns the view: the lowest band is no longer
# level.
nav_rotate() {
  local x1 x2 y1 y2
  x1=$((col_centre - 40)); x2=$((col_centre + 100))
  keep last
  drag $((cx + 250)) "$cy" $((cx + 250)) $((cy + 40))
  keep "$1"
  y1="$(paint_runs "$x1" | tail -1)"
  y2="$(paint_runs "$x2" | tail -1)"
  echo "$1: the lowest band at $x1 is at ${y1:-none}, at $x2 at ${y2:-none}"
  [ -n "$y1" ] && [ -n "$y2" ] && [ $(((y2 - y1) * (y2 - y1))) -ge 49 ] || { fail "$1 did not turn the view"; evidence last "$1"; }
}

# tools_gallery: with E2E_GALLERY set, the screens of the run as pictures in $E2E_GALLERY/<flow>,
# for people to look at.
tools_gallery() {
  [ -n "${E2E_GALLERY:-}" ] || return 0
  local into="$E2E_GALLERY/$e2e_name" screen
  mkdir -p "$into" || return 0
  for screen in "$work"/*.ppm; do
    case "$(basename "$screen")" in screen.ppm | last.ppm | nav_*) continue ;; esac
    convert "$screen" "$into/$(basename "$screen" .ppm).png"
  done
}

# menu_titles: sets $file_x and $tools_x, the screen x of the menu bar's "File" and "Tools" titles.
# The bar (widget 8000) starts right of the colour picker; the titles keep their places from its left
# end.
menu_titles() {
  local wx wy ww wh
  e2e_widget_rect 8000
  file_x=$((wx + 39))
  tools_x=$((file_x + 116))
}
