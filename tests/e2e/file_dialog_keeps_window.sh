#!/usr/bin/env bash
# While the desktop's file dialog is open the main window stays alive behind it: it repaints when
# the window system changes it (a resize shows new frames), it takes no input (a drag across the
# canvas paints nothing, then or later), and the dialog is tied to it (--modal, --attach with the
# window's X id). The stand-in dialog takes eight seconds to answer.
# Usage: file_dialog_keeps_window.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on
export E2E_DIALOG_WAIT=8
frames="$e2e_map.frames"
frame_count() { [ -f "$frames" ] && wc -l <"$frames" || echo 0; }

e2e_open_main "$program"
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --clearmodifiers ctrl+o
for i in $(seq 1 50); do [ -s "$work/dialog.log" ] && break; sleep 0.1; done
[ -s "$work/dialog.log" ] || { echo "Ctrl+O did not open the file dialog"; cat "$work/out.log"; exit 1; }
opened=$SECONDS

failed=0
# 1. A resize while the dialog is open is drawn.
before="$(frame_count)"
xdotool windowsize "$window" $((WIDTH - 120)) $((HEIGHT - 90))
sleep 1.5
after="$(frame_count)"
echo "frames before the resize: $before, after: $after"
[ "$after" -gt "$before" ] || { echo "the window did not repaint while the dialog was open"; failed=1; }

# 2. A drag across the canvas while the dialog is open paints nothing.
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
xdotool mousemove --sync $((cx - 100)) "$cy"
xdotool mousedown 1
for step in $(seq 1 20); do xdotool mousemove $((cx - 100 + step * 10)) "$cy"; sleep 0.02; done
xdotool mouseup 1
[ $((SECONDS - opened)) -lt 8 ] || { echo "the drag ended after the dialog had closed: the machine is too slow for this test"; failed=1; }

# 3. The dialog was tied to the window.
grep -q -- "--modal" "$work/dialog.log" || { echo "the dialog was not modal"; cat "$work/dialog.log"; failed=1; }
grep -q -- "--attach=$window" "$work/dialog.log" ||
  { echo "the dialog was not attached to window $window"; cat "$work/dialog.log"; failed=1; }

# 4. After the dialog the program closes normally and holds no paint.
sleep 8
e2e_close
cells="$(sed -n 's/^painted-cells \([0-9]*\)$/\1/p' "$work/report.txt")"
[ "${cells:-x}" = 0 ] || { echo "the blocked window took the drag: ${cells:-no report} cells painted"; failed=1; }
exit "$failed"
