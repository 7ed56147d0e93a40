#!/usr/bin/env bash
# Shows the pane viewer's menu scene (the program's menu bar, popup menus and string prompt) on a
# private X server. With the mouse it opens the Edit drop-down, walks to the Options submenu with the
# keys and chooses its first item with Enter; the chosen item asks for a name, which is typed and
# confirmed. Then the mouse opens the Tools drop-down, hovers its Tools row until the submenu opens
# and clicks Pencil; that prompt is cancelled with Escape. The exit report must hold both commands
# and the one answer.
# Usage: menus_and_prompt.sh <path to tz-paneview> <the program's Resources folder>
set -u
viewer="$1"
resources="$2"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

e2e_mark
e2e_viewer_start "$viewer" "$resources" menus
e2e_wait_idle 60

# The viewer prints where the titles are once the bar is up.
titled() { grep -q '^title 8041 ' "$work/out.log"; }
e2e_wait_state 30 titled || { echo "the menu bar did not come up"; cat "$work/out.log"; exit 1; }
read -r edit_x title_y <<<"$(sed -n 's/^title 8041 //p' "$work/out.log")"
read -r tools_x _ <<<"$(sed -n 's/^title 8042 //p' "$work/out.log")"
e2e_window_again
e2e_geometry
echo "Edit at $edit_x,$title_y; Tools at $tools_x"

# shot <name>: a screenshot of the window; echoes how many colours it has.
shot() {
  import -window root "$work/$1.png"
  convert "$work/$1.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -format %k info:
}
# Each press, release, move and key waits until the viewer has handled it; what it opened or closed
# is read from the widget map: the shown menu panels (6001) and the string prompt (101000).
click() { e2e_click_idle "$1" "$2"; }
key() { e2e_key_idle "$@"; }
panels() { awk '$1 == "widget" && $2 == 6001 && $3 == 1' "$e2e_map" | wc -l; }
panels_open() { [ "$(panels)" -eq "$1" ]; }
prompt_shown() { e2e_shown 101000; }
prompt_gone() { e2e_hidden 101000; }
wait_map() {
  local what="$1"
  shift
  e2e_wait_map "$@" || { echo "$what"; cp "$e2e_map" "$work/failed.map"; cat "$work/out.log"; exit 1; }
}

e2e_focus
before="$(shot bar)"
click $((X + edit_x)) $((Y + title_y))
wait_map "the Edit drop-down did not open" panels_open 1
open="$(shot edit)"
echo "colours: bar alone $before, with the Edit drop-down $open"
[ "$open" -gt "$before" ] || { echo "the Edit drop-down does not show"; exit 1; }

# Up wraps to the last row (Options), Right opens its submenu, Down takes its first row, Enter
# chooses it.
key Up
key Right
wait_map "Right did not open the Options submenu" panels_open 2
key Down
key Return
wait_map "the chosen item did not ask for a name" prompt_shown
e2e_focus
e2e_mark
xdotool type --delay 50 "Layer one"
e2e_wait_idle
key Return
wait_map "Enter did not close the prompt" prompt_gone

# The mouse: the Tools drop-down, its first row opens the tools, Pencil is the second tool.
click $((X + tools_x)) $((Y + title_y))
wait_map "the Tools drop-down did not open" panels_open 1
row_y=$((title_y + 30))
e2e_move_idle $((X + tools_x + 20)) $((Y + row_y))
e2e_move_idle $((X + tools_x + 35)) $((Y + row_y))
wait_map "hovering the Tools row did not open the tools" panels_open 2
submenu="$(shot tools)"
echo "colours with the tools submenu: $submenu"
# Along the first row to the submenu, then down one row to Pencil.
e2e_move_idle $((X + tools_x + 118)) $((Y + row_y))
e2e_move_idle $((X + tools_x + 130)) $((Y + row_y + 22))
click $((X + tools_x + 130)) $((Y + row_y + 22))
wait_map "Pencil did not ask for a name" prompt_shown
key Escape
wait_map "Escape did not close the prompt" prompt_gone

e2e_close
echo "report:"
cat "$work/report.txt" || { echo "no report"; exit 1; }
e2e_expect menu-bar-shown 1
e2e_expect commands 2
e2e_expect last-command "8043 4901"
e2e_expect prompt-answers 1
e2e_expect prompt-text "Layer one"
exit "$e2e_failed"
