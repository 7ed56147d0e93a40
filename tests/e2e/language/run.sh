#!/usr/bin/env bash
# A user changes the interface language: Deutsch chosen in the Edit menu's language list shows the
# restart notice in German and stores the choice; after a restart the program speaks German (the tool
# controls' labels, the menus' key names, the new painting's name); English chosen the same way brings
# the English interface back after the next restart, exactly as it looked before.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
support="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"
failed=0

# start: one run of the program with its exit report, up to its first idle moment.
start() {
  rm -f "$work/report.txt"
  e2e_mark
  # The system's language is English: only the stored choice makes the program German.
  e2e_open_main env LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 "$program"
  e2e_wait_idle 60
}
# quit: Alt+F4; the program must end with exit code 0 without asking anything.
quit() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers alt+F4
  for i in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app_pid" 2>/dev/null && { echo "the program did not quit"; exit 1; }
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || { echo "exit code $rc"; cat "$work/out.log"; exit 1; }
}
key() {
  e2e_mark
  xdotool key --clearmodifiers "$1"
  e2e_wait_idle
}
# edit_menu <name>: keeps a picture of the tool controls pane as <name>-controls.png, then opens the
# Edit menu and keeps a picture of it as <name>.png. The titles are listed front to back, the last one
# first: Edit is the third.
edit_menu() {
  e2e_widget_rect 100800
  import -window root "$work/screen.png"
  # The pane hangs over the window's left edge.
  [ "$wx" -lt 0 ] && { ww=$((ww + wx)); wx=0; }
  e2e_crop "$1-controls" "$wx" "$wy" "$ww" "$wh"
  e2e_click_widget 8022:3
  e2e_widget_rect 8022:3
  import -window root "$work/screen.png"
  e2e_crop "$1" "$wx" $((wy + wh)) 320 320
}
# choose_language <downs>: from the open Edit menu, Options (its last row), the language list (the
# last row of that), then the row that many steps down, chosen with Return.
choose_language() {
  key Up
  key Right
  key Up
  key Right
  local i
  for i in $(seq 1 "$1"); do key Down; done
  import -window root "$work/languages-$1.png"
  key Return
}
prs() { od -An -tx1 "$support/language.prs" 2>/dev/null | tr -d ' \n'; }

# 1. English (from LANG): choose Deutsch, the second row under the system-language entry and the line.
start
edit_menu english
choose_language 2
# The notice and its box's caption both in German.
grep -q '^\[Hinweis\] Bitte starten Sie Tintora neu' "$work/out.log" || { echo "no German restart notice under a German caption"; cat "$work/out.log"; failed=1; }
[ "$(prs)" = "44004500" ] || { echo "language.prs holds '$(prs)', not DE"; failed=1; }
# Until the restart the running program keeps its language (texts, shortcuts, manual).
quit
grep -qx "language EN" "$work/report.txt" || { echo "the language changed before the restart:"; cat "$work/report.txt"; failed=1; }

# 2. The restart speaks German: the report's language and painting name, the tool controls and the
# Edit menu.
start
edit_menu german
key Escape
quit
grep -qx "language DE" "$work/report.txt" || { echo "the restart is not in German:"; cat "$work/report.txt"; failed=1; }
grep -qx "painting Unbenannt" "$work/report.txt" || { echo "the new painting's name is not German"; failed=1; }
for part in "" -controls; do
  changed="$(e2e_changed "english$part" "german$part")"
  echo "german$part differs from english$part in $changed pixels"
  [ "$changed" -gt 200 ] || { echo "german$part looks the same as in English"; failed=1; }
done

# 3. Back to English, chosen from the German interface: the third row.
start
edit_menu german-again
for part in "" -controls; do
  [ "$(e2e_changed "german$part" "german-again$part")" = 0 ] || { echo "german$part changed between runs"; failed=1; }
done
choose_language 3
grep -q '^\[Message\] Please restart Tintora' "$work/out.log" || { echo "no English restart notice"; cat "$work/out.log"; failed=1; }
[ "$(prs)" = "45004e00" ] || { echo "language.prs holds '$(prs)', not EN"; failed=1; }
quit

# 4. English again, exactly as at first.
start
edit_menu english-again
key Escape
quit
grep -qx "language EN" "$work/report.txt" || { echo "the restart is not in English:"; cat "$work/report.txt"; failed=1; }
grep -qx "painting Untitled" "$work/report.txt" || { echo "the new painting's name is not English"; failed=1; }
for part in "" -controls; do
  [ "$(e2e_changed "english$part" "english-again$part")" = 0 ] || { echo "english$part differs from the first run"; failed=1; }
done
exit "$failed"
