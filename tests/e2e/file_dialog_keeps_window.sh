#!/usr/bin/env bash
# While the desktop's file dialog is open the main window stays alive behind it: it repaints when
# the window system changes it (a resize shows new frames), it takes no input (a drag across the
# canvas paints nothing, then or later), and the dialog is tied to it (--modal, --attach with the
# window's X id). The stand-in dialog stays open until the test has done these, then cancels.
# Usage: file_dialog_keeps_window.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on
frames="$e2e_map.frames"
frame_count() { [ -f "$frames" ] && wc -l <"$frames" || echo 0; }

e2e_mark
e2e_open_main "$program"
eval "$(xdotool getwindowgeometry --shell "$window")"
e2e_wait_idle 60
e2e_hold_dialog
e2e_key ctrl+o
e2e_wait_state 30 test -s "$work/dialog.log" || { echo "Ctrl+O did not open the file dialog"; cat "$work/out.log"; exit 1; }

failed=0
# 1. A resize while the dialog is open is drawn.
before="$(frame_count)"
xdotool windowsize "$window" $((WIDTH - 120)) $((HEIGHT - 90))
e2e_wait_state 30 e2e_at_least $((before + 1)) frame_count
after="$(frame_count)"
echo "frames before the resize: $before, after: $after"
[ "$after" -gt "$before" ] || { echo "the window did not repaint while the dialog was open"; failed=1; }

# 2. A drag across the canvas while the dialog is open paints nothing. The window is sized back
# right after the release, by the same xdotool run: once that shows as a frame, the program has
# taken the drag's input, which came first, while the dialog was still open.
first_width="$WIDTH" first_height="$HEIGHT"
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
xdotool mousemove --sync $((cx - 100)) "$cy"
xdotool mousedown 1
for step in $(seq 1 20); do xdotool mousemove $((cx - 100 + step * 10)) "$cy"; sleep 0.02; done
before="$(frame_count)"
xdotool mouseup 1 windowsize "$window" "$first_width" "$first_height"
e2e_wait_state 30 e2e_at_least $((before + 1)) frame_count ||
  { echo "the window did not repaint after the drag while the dialog was open"; failed=1; }

# 3. The dialog was tied to the window.
grep -q -- "--modal" "$work/dialog.log" || { echo "the dialog was not modal"; cat "$work/dialog.log"; failed=1; }
grep -q -- "--attach=$window" "$work/dialog.log" ||
  { echo "the dialog was not attached to window $window"; cat "$work/dialog.log"; failed=1; }

# 4. After the dialog the program closes normally and holds no paint: the drag's input, which the
# program took while the dialog was open, is handled by the time it goes idle after the answer.
[ "$(e2e_dialog_answers)" = 0 ] || { echo "the dialog answered before it was released"; failed=1; }
e2e_mark
e2e_release_dialog
e2e_wait_dialog 1 || { echo "the file dialog did not answer"; failed=1; }
e2e_close
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt")"
[ "${cells:-x}" = 0 ] || { echo "the blocked window took the drag: ${cells:-no report} cells painted"; failed=1; }
exit "$failed"
