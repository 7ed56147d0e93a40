#!/usr/bin/env bash
# Each tool chosen by its key, in the real program on a private X server: a stroke of a painting tool
# changes the screen in its own band and nowhere else, and the tool picker shows the tool chosen;
# the tools menu does not offer the paint tube, glitter gun, airbrush and paint roller (their strokes
# change no cell) and chooses a painting tool; the colour sampler takes the colour under it; the move,
# zoom and rotate tools move, zoom and turn the view. With the painting reader, saves between the
# groups show the layer's cells changed in each painting tool's band, nowhere else by the palette
# knife and the eraser, and nowhere by the sampler.
# Usage: run.sh <path to tintora> [<path to tz-inspect>]
set -u
program="$1"
inspect="${2:-}"
. "$(dirname "$0")/../xvfb_session.sh"
. "$(dirname "$0")/../tool_steps.sh"
started=$SECONDS
tools_open "$program"

# choose_by_key <name> <key> <slot>: the key chooses the tool; its slot in the picker shows it
# pressed, and the slot of the tool before shows as it did before that tool was chosen.
previous=""
choose_by_key() {
  keep "before_$1"
  key "$2"
  keep "chosen_$1"
  picker_shows_chosen "$1" "$3" "by '$2'" "after '$2'"
}

# open_tools_menu: the tools submenu of the menu bar's "Tools" title, which lists every tool in rows
# 22 px high, a separator before the colour sampler; tools_row_y <row> is a row's screen y.
open_tools_menu() {
  menu_titles
  e2e_tap_idle "$tools_x" $((Y + 13))
  # Into the submenu along its first row: the row opens its submenu once the program has seen the
  # pointer on it, which takes longer than any fixed pause on a busy machine. A pointer that went on
  # before that would leave the drop-down by its side, and the submenu would never open.
  e2e_move_idle $((tools_x + 17)) $((Y + 49))
  e2e_move_idle $((tools_x + 137)) $((Y + 49))
  settle
}
tools_row_y() { if [ "$1" -ge 11 ]; then echo $((Y + 58 + 22 * $1)); else echo $((Y + 49 + 22 * $1)); fi; }
# click_tools_row <row> [handled]: a click on the row of the open tools submenu, then the pointer goes
# away and the screen is taken once it rests (not with handled).
click_tools_row() {
  e2e_tap_idle $((tools_x + 137)) "$(tools_row_y "$1")"
  mark
  xdotool mousemove --sync "$park_x" "$park_y"
  "${2:-settle}"
}

# choose_from_menu <name> <row> <slot>: a click on the tool's row chooses it; its slot in the picker
# shows it pressed, and the slot of the tool before shows as it did before that tool was chosen.
choose_from_menu() {
  keep "before_$1"
  open_tools_menu
  keep "menu_$1"
  click_tools_row "$2"
  keep "chosen_$1"
  picker_shows_chosen "$1" "$3" "from the tools menu" "after the tools menu"
}

# menu_offers_no_inert_tool <name:row...>: the rows of the tools that lay no paint are unavailable:
# a click on one chooses nothing (Esc then closes what is still open), so the picker, its size label
# and the canvas stay as they were.
menu_offers_no_inert_tool() {
  local tool
  keep before_inert
  for tool in "$@"; do
    open_tools_menu
    keep "menu_${tool%:*}"
    click_tools_row "${tool#*:}" handled
    mark
    e2e_key Escape
    handled
  done
  away
  keep after_inert
  [ "$(slot_diff before_inert after_inert "${previous#*:}")" = 0 ] && [ "$(label_diff before_inert after_inert)" = 0 ] ||
    { fail "a row of a tool that lays no paint chose a tool"; evidence before_inert after_inert; }
  [ "$(change_box before_inert after_inert)" = "0 0 0 0" ] ||
    { fail "a click on a row of a tool that lays no paint changed the canvas"; evidence before_inert after_inert; }
}

# save <file>: the first save asks for a file through Ctrl+S, later ones through the file menu's
# "Save as..." (Ctrl+S does not save a painting again that has not changed).
saves=0
save() {
  e2e_answer "$1"
  mark
  if [ "$saves" -eq 0 ]; then
    e2e_key ctrl+s
  else
    menu_titles
    e2e_tap_idle "$file_x" $((Y + 13))
    settle
    e2e_tap_idle $((file_x + 33)) $((Y + 168))
  fi
  # The title takes the file's name once the painting has been written.
  saved_as() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "Tintora - $(basename "$1" .tzp)" ]; }
  e2e_wait_state 30 saved_as "$1"
  [ -s "$1" ] || { echo "the painting was not saved as $1"; cat "$work/dialog.log"; exit 1; }
  e2e_move_idle "$park_x" "$park_y"
  settle
  saves=$((saves + 1))
}
# cells <file> <band>: the reader's account of the layer's cells in the band's part of the column
# (canvas coordinates: the painting starts at the window's corner).
cells() {
  local half
  half=$(band_half "$2")
  "$inspect" cells "$1" 0 $((col_left - X - 30)) $(($(band_y "$2") - Y - half)) 260 $((2 * half))
}

[ -n "$inspect" ] && save "$work/s0.tzp"
# The painting tools, each in its own band; the palette knife then smears the oil paint and the
# eraser takes crayon away.
choose_by_key pencil 2 1
stroke_in_band pencil 1
choose_by_key oil 1 0
stroke_in_band oil 0
choose_by_key crayon minus 10
stroke_in_band crayon 2
choose_by_key chalk 5 4
stroke_in_band chalk 3
choose_by_key pen 0 9
stroke_in_band pen 4
[ -n "$inspect" ] && save "$work/s1.tzp"
choose_by_key knife 3 2
stroke_in_band knife 0
choose_by_key eraser equal 11
stroke_in_band eraser 2
# The tools menu: the paint tube, glitter gun, airbrush and paint roller (their strokes change no
# cell) are not offered; a painting tool is chosen there (no stroke: another band would move the
# outer bands that the zoom check measures).
menu_offers_no_inert_tool tube:7 glitter:8 airbrush:9 roller:10
choose_from_menu menu_pencil 1 1
[ -n "$inspect" ] && save "$work/s2.tzp"

# The colour sampler: the paper, then the oil paint.
choose_by_key sampler 9 8
sample_at sampled_paper "$col_centre" "$(band_y 6)"
sample_at sampled_paint "$col_centre" "$(band_y 0)"

if [ -n "$inspect" ]; then
  save "$work/s3.tzp"
  for band in 0 1 2 3 4; do
    [ "$(cells "$work/s0.tzp" "$band")" != "$(cells "$work/s1.tzp" "$band")" ] || fail "no cells changed in band $band"
  done
  for band in 1 3 4; do
    [ "$(cells "$work/s1.tzp" "$band")" = "$(cells "$work/s2.tzp" "$band")" ] ||
      fail "the knife or the eraser changed cells in band $band"
  done
  [ "$(cells "$work/s1.tzp" 0)" != "$(cells "$work/s2.tzp" 0)" ] || fail "the palette knife changed no cells"
  [ "$(cells "$work/s1.tzp" 2)" != "$(cells "$work/s2.tzp" 2)" ] || fail "the eraser changed no cells"
  whole() { "$inspect" cells "$1" 0 0 0 "$WIDTH" "$HEIGHT"; }
  [ "$(whole "$work/s2.tzp")" = "$(whole "$work/s3.tzp")" ] ||
    fail "the sampler changed cells"
  echo "cells: each painting tool changed its band, the knife and eraser nothing else, the sampler nothing"
else
  echo "no painting reader given: the cells are not compared"
fi

# Navigation: the toolbox shows the tool chosen by its key.
navigate() {
  keep "before_$1"
  key "$2"
  keep "chosen_$1"
  [ "$(toolbox_diff "before_$1" "chosen_$1" "$1")" != 0 ] ||
    { fail "the toolbox does not show the $1 tool chosen by '$2'"; evidence "before_$1" "chosen_$1"; }
  "nav_$1" "$1_tool"
}
navigate move m
navigate zoom z
navigate rotate r

echo "the flow took $((SECONDS - started)) s"
tools_gallery
e2e_close
exit "$tools_failed"
