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

e2e_viewer_start "$viewer" "$resources" menus

# The viewer prints where the titles are once the bar is up.
title=""
for attempt in $(seq 1 80); do
  title="$(sed -n 's/^title 8041 //p' "$work/out.log")"
  [ -n "$title" ] && break
  sleep 0.25
done
[ -n "$title" ] || { echo "the menu bar did not come up"; cat "$work/out.log"; exit 1; }
read -r edit_x title_y <<<"$title"
read -r tools_x _ <<<"$(sed -n 's/^title 8042 //p' "$work/out.log")"
echo "Edit at $edit_x,$title_y; Tools at $tools_x"

# shot <name>: a screenshot of the window; echoes how many colours it has.
shot() {
  import -window root "$work/$1.png"
  convert "$work/$1.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -format %k info:
}
click() { xdotool mousemove --sync "$1" "$2" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1 sleep 0.3; }
key() { xdotool key --window "$window" "$@"; sleep 0.3; }

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
before="$(shot bar)"
click $((X + edit_x)) $((Y + title_y))
sleep 0.5
open="$(shot edit)"
echo "colours: bar alone $before, with the Edit drop-down $open"
[ "$open" -gt "$before" ] || { echo "the Edit drop-down did not open"; exit 1; }

# Up wraps to the last row (Options), Right opens its submenu, Down takes its first row, Enter
# chooses it.
key Up
key Right
key Down
key Return
sleep 0.8
xdotool type --window "$window" --delay 50 "Layer one"
sleep 0.2
key Return
sleep 0.8

# The mouse: the Tools drop-down, its first row opens the tools, Pencil is the second tool.
click $((X + tools_x)) $((Y + title_y))
sleep 0.4
row_y=$((title_y + 30))
xdotool mousemove --sync $((X + tools_x + 20)) $((Y + row_y)) sleep 0.2 mousemove --sync $((X + tools_x + 35)) $((Y + row_y))
sleep 0.6
submenu="$(shot tools)"
echo "colours with the tools submenu: $submenu"
# Along the first row to the submenu, then down one row to Pencil.
xdotool mousemove --sync $((X + tools_x + 118)) $((Y + row_y)) sleep 0.2 mousemove --sync $((X + tools_x + 130)) $((Y + row_y + 22))
sleep 0.3
click $((X + tools_x + 130)) $((Y + row_y + 22))
sleep 0.8
key Escape
sleep 0.6

e2e_close
echo "report:"
cat "$work/report.txt" || { echo "no report"; exit 1; }
e2e_expect menu-bar-shown 1
e2e_expect commands 2
e2e_expect last-command "8043 4901"
e2e_expect prompt-answers 1
e2e_expect prompt-text "Layer one"
exit "$e2e_failed"
