#!/usr/bin/env bash
# The standing panes of the main window keep clear of each other: at 1024 x 768 in English and in
# German (whose longer menu titles make the widest menu bar) and at 1280 x 800 in German, no two of the colour picker, the menu bar, the toolbox, the tool controls,
# the tool picker and the layer panel share a pixel on the screen (the window fills the screen).
# Usage: panes_keep_clear.sh <path to tintora>
set -u
. "$(dirname "$0")/xvfb_session.sh"
program="$1"

# Pane roots: colour picker, menu bar, toolbox, tool controls, tool picker, layer panel.
panes="5000 8000 51700 100800 100700 9000"

# check <screen width> <screen height>: every pair of shown pane roots, clipped to the screen, is
# apart; fails the test otherwise.
check() {
  local overlaps
  overlaps="$(awk -v panes="$panes" -v sw="$1" -v sh="$2" '
    BEGIN { n = split(panes, want, " "); for (i = 1; i <= n; ++i) wanted[want[i]] = 1 }
    $1 == "widget" && ($2 in wanted) && $3 == 1 && !($2 in seen) {
      seen[$2] = 1
      l[$2] = $4 < 0 ? 0 : $4; t[$2] = $5 < 0 ? 0 : $5
      r[$2] = $4 + $6 > sw ? sw : $4 + $6; b[$2] = $5 + $7 > sh ? sh : $5 + $7
      ids[++count] = $2
    }
    END {
      for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) {
        a = ids[i]; c = ids[j]
        w = (r[a] < r[c] ? r[a] : r[c]) - (l[a] > l[c] ? l[a] : l[c])
        h = (b[a] < b[c] ? b[a] : b[c]) - (t[a] > t[c] ? t[a] : t[c])
        if (w > 0 && h > 0) printf "%s and %s share %d x %d pixels\n", a, c, w, h
      }
      if (count < 6) printf "only %d of the 6 panes are shown\n", count
    }' "$e2e_map")"
  if [ -n "$overlaps" ]; then
    echo "at $1 x $2:"
    echo "$overlaps"
    e2e_shot
    cp "$e2e_map" "$work/overlap-$1.map"
    cp "$work/screen.png" "$work/overlap-$1.png"
    exit 1
  fi
  echo "at $1 x $2 the panes keep clear"
}

# shown_panes: how many of the pane roots the map shows.
shown_panes() {
  awk -v panes="$panes" 'BEGIN { n = split(panes, want, " "); for (i = 1; i <= n; ++i) wanted[want[i]] = 1 }
    $1 == "widget" && ($2 in wanted) && $3 == 1 && !($2 in seen) { seen[$2] = 1; ++count }
    END { print count + 0 }' "$e2e_map" 2>/dev/null || echo 0
}
# settled: all six panes are shown and the program went quiet once.
settled() { [ "$(shown_panes)" = 6 ] && [ -s "$e2e_map.idle" ]; }

e2e_start
e2e_map_on
e2e_open_main "$program"
e2e_wait_or_fail "the panes did not all show" settled
check 1024 768
e2e_close

# The German interface on the same small screen.
rm -f "$e2e_map" "$e2e_map.idle" "$e2e_map.frames"
LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= e2e_open_main "$program"
e2e_wait_or_fail "the panes did not all show" settled
check 1024 768
e2e_close

# A second server of the larger size, the German interface.
private_display_stop
private_display_start "$work" 1280x800x24
rm -f "$e2e_map" "$e2e_map.idle" "$e2e_map.frames"
LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= e2e_open_main "$program"
e2e_wait_or_fail "the panes did not all show" settled
check 1280 800
e2e_close
