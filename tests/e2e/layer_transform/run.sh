#!/usr/bin/env bash
# A user's layer transform: a stroke painted on the layer, the transform panel opened from the Edit
# menu, the layer dragged aside, turned with the rotate tool and flipped with H; Enter applies it (the
# paint shows at its new place and the panel and the other panes go), and Ctrl+Z brings the canvas
# back exactly as it was before the panel opened. A flip chosen from the panel's "•••" menu flips
# the layer and leaves no message prompt on screen (the boxes go to the window in this flow).
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
# A message box would show as the program's own prompt (101100), where the flow can see it.
unset TINTORA_MESSAGE_BOXES

e2e_open_main "$program"
e2e_geometry
. "$(dirname "$0")/../layers/layer_steps.sh"
start_ready
failed=0
fail() { echo "$*"; failed=1; }

# drag <x0> <y0> <x1> <y1>: a left drag in small steps, each waited for.
drag() {
  local step points=()
  for step in $(seq 1 10); do points+=("$(($1 + ($3 - $1) * step / 10)),$(($2 + ($4 - $2) * step / 10))"); done
  e2e_drag_idle 1 "$1,$2" "${points[@]}"
}
# click_ordered <id> <n> <x|y>: a click on the n-th shown widget with that id, counted left to right
# (x) or top to bottom (y), as the map places them (the map lists them in tree order).
click_ordered() {
  local column=4 nth
  [ "$3" = y ] && column=5
  nth="$(awk -v id="$1" -v c="$column" '$1 == "widget" && $2 == id && $3 == 1 { print $c, ++n }' "$e2e_map" |
    sort -n -k1 | sed -n "${2}p" | cut -d' ' -f2)"
  [ -n "$nth" ] || { echo "widget $1 number $2 is not shown"; exit 1; }
  e2e_click_widget "$1:$nth"
}
key() {
  e2e_mark
  e2e_key "$1"
  e2e_wait_idle
}

# 1. A stroke across the canvas above its centre, kept once it has settled.
stroke -60
wait_for painted_row -60 || { echo "the stroke left no paint"; cat "$work/out.log"; exit 1; }
settle before
cp "$work/screen.png" "$work/before-full.png"

# 2. The Edit menu (the menu bar's second title) and its "Transform layer..." row (the sixth).
click_ordered 8022 2 x
click_ordered 6010 6 y
opened() { e2e_shown 53200 && ! e2e_shown 51700; }
e2e_wait_until 20 opened || { echo "the transform panel did not open in place of the panes"; exit 1; }
e2e_shot
cp "$work/screen.png" "$work/panel-open.png"
echo "the panel is open and the toolbox is away"

# 3. Move: a drag of 120 px down; the stroke leaves its row and shows 120 px lower.
drag "$cx" $((cy - 60)) "$cx" $((cy + 60))
# The panel's move pointer, drawn by the program where the drag ended, would cover the middle probe.
away
moved() { paper_row -60 && painted_row 60; }
wait_for moved && echo "moved: the stroke shows 120 px lower" || fail "the drag did not move the layer: $(probe_row -60) probes above, $(probe_row 60) below"

# 4. Rotate: the rotate button, then a drag around the canvas centre; the stroke leaves its row.
e2e_click_widget 51728
canvas_crop moved
drag $((cx + 200)) $((cy - 100)) $((cx + 100)) $((cy + 200))
turned() { canvas_crop now; [ "$(changed moved now)" -gt 2000 ]; }
wait_for turned && echo "turned: the stroke is no longer where the move left it" || fail "the rotate drag did not turn the layer"
settle turned

# 5. Flip with H: the picture changes again; H undone by Ctrl+Z inside the panel and made again.
key h
flipped() { canvas_crop now; [ "$(changed turned now)" -gt 500 ]; }
wait_for flipped && echo "flipped: the layer is mirrored" || fail "H did not flip the layer"
settle flipped
key ctrl+z
wait_for canvas_is turned && echo "Ctrl+Z in the panel: back to the turned layer" || fail "Ctrl+Z in the panel did not step back: $(changed turned now) pixels differ"
key ctrl+y
wait_for canvas_is flipped && echo "Ctrl+Y in the panel: flipped again" || fail "Ctrl+Y in the panel did not step forward: $(changed flipped now) pixels differ"

# 5b. The more button's menu: "Flip vertically" (its fifth row) flips the layer like V, and the
# choice ends quietly: no message prompt comes up. Ctrl+Z then steps back to the flipped layer.
e2e_click_widget 53250
menu_up() { e2e_shown 6010; }
e2e_wait_until 20 menu_up || fail "the more button opened no menu"
if menu_up; then
  click_ordered 6010 5 y
  menu_gone() { ! e2e_shown 6010; }
  e2e_wait_until 20 menu_gone || fail "the menu stayed open after a choice"
  from_menu() { canvas_crop now; [ "$(changed flipped now)" -gt 500 ]; }
  wait_for from_menu && echo "the menu's flip mirrored the layer" || fail "the menu's Flip vertically changed nothing"
  e2e_shot
  cp "$work/screen.png" "$work/menu-flip.png"
  if e2e_shown 101100; then
    fail "a message prompt came up after the menu's flip"
    e2e_key Escape
  else
    echo "no prompt after the menu's flip"
  fi
  key ctrl+z
  wait_for canvas_is flipped && echo "Ctrl+Z: back to the H flip" || fail "Ctrl+Z after the menu's flip did not step back: $(changed flipped now) pixels differ"
fi

# 6. Enter applies: the panel goes, the panes come back and the canvas keeps the transformed paint.
key Return
closed() { ! e2e_shown 53200 && e2e_shown 51700; }
e2e_wait_until 20 closed || fail "Enter did not close the panel and bring the panes back"
wait_for canvas_is flipped && echo "applied: the paint stays where the panel showed it" || fail "applying changed the picture: $(changed flipped now) pixels differ"
cp "$work/screen.png" "$work/applied.png"
[ "$(changed before flipped)" -gt 2000 ] || fail "the applied layer looks as it did before"

# 7. Ctrl+Z undoes the whole transform: the canvas exactly as before the panel opened.
key ctrl+z
wait_for canvas_is before && echo "undone: the canvas is exactly as before" || fail "Ctrl+Z did not bring the canvas back: $(changed before now) pixels differ"
cp "$work/screen.png" "$work/undone.png"
# And redo gives the applied layer back.
key ctrl+y
wait_for canvas_is flipped && echo "redone: the transformed paint is back" || fail "Ctrl+Y did not redo the transform: $(changed flipped now) pixels differ"

e2e_close
exit "$failed"
