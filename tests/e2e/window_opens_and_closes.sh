#!/usr/bin/env bash
# Starts the real program on a private X server, checks that its main window is mapped and shows the
# paper of a new painting as large as the window, closes it with Alt+F4 and expects exit code 0.
# Usage: window_opens_and_closes.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/xvfb_session.sh"
e2e_start
e2e_map_on

e2e_mark
e2e_open_main "$program"
e2e_wait_idle 60
e2e_window_again

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 100 ] || { echo "window too small"; exit 1; }

# A new painting takes the window's size: the paper shows from corner to corner (the top right corner
# is clear of the panes, which float over the paper elsewhere).
# paper_shown: both probes of the last screenshot show paper.
paper_shown() {
  local probe
  inside="$(e2e_pixel $((X + WIDTH - 4)) $((Y + 3)))"
  centre="$(e2e_pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))"
  for probe in "$inside" "$centre"; do
    echo "$probe" | grep -qiE "#(F[0-9A-F]|E[0-9A-F]){3}" || return 1
  done
}
e2e_wait_until 20 paper_shown
echo "corner pixel: $inside"
echo "centre pixel: $centre"
for probe in "$inside" "$centre"; do
  echo "$probe" | grep -qiE "#(F[0-9A-F]|E[0-9A-F]){3}" || { echo "the window does not show the paper"; exit 1; }
done

e2e_close
exit 0
