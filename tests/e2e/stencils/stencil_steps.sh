# Steps shared by the stencil flows, sourced after xvfb_session.sh once $work is known: the view
# menu's Stencils rows, adding an image stencil through the file dialog, and finding stencils in the
# widget map (a stencil is widget 100900 after the host layer, widget 7).
stencil_id=100900
failed=0
fail() { echo "$*"; failed=1; }
# A fully covering stencil image: black is covered.
convert -size 120x90 xc:black "$work/stencil.png" || { echo "no stencil image"; exit 1; }

# stencils_menu <row>: the menu bar's third title, its Stencils row (the sixth) and a row of the
# Stencils menu: hide all, show all, add from image, remove all.
stencils_menu() {
  local i
  open_menu $((X + 315)) $((Y + 13)) $((X + 291)) $((Y + 30)) 150 80 || { echo "the menu bar did not open"; exit 1; }
  for i in 1 2 3 4 5 6; do menu_key Down; done
  menu_key Right
  for i in $(seq 0 "$1"); do menu_key Down; done
  menu_key Return
  away
}
# stencil_shown: the map shows a stencil after the host layer; sets wx wy ww wh.
stencil_shown() {
  awk -v id="$stencil_id" '$1 == "widget" && $2 == 7 { host = 1 } host && $1 == "widget" && $2 == id && $3 == 1 { found = 1 }
    END { exit !found }' "$e2e_map" 2>/dev/null || return 1
  e2e_widget_rect "$stencil_id"
}
stencil_gone() { ! awk -v id="$stencil_id" '$1 == "widget" && $2 == id && $3 == 1 { f = 1 } END { exit !f }' "$e2e_map"; }
add_stencil() {
  local calls
  calls="$(e2e_dialog_calls)"
  e2e_answer "$work/stencil.png"
  stencils_menu 2
  e2e_wait_map stencil_shown || { echo "no stencil shows after the dialog"; cat "$work/out.log"; cp "$e2e_map" "$work/no-stencil.map"; exit 1; }
  [ "$(e2e_dialog_calls)" -gt "$calls" ] || fail "the file dialog was not asked"
  echo "stencil at $wx,$wy size ${ww}x$wh"
}

# pencil_stroke <x> <y>: the pencil, and a level stroke of $length px from the point to the right. The
# key, the move and the press wait until the program has handled them, each step of the stroke until
# the stroke loop has read the pointer there, and the release until the program is idle again.
pencil_stroke() {
  local x
  e2e_key_idle 2
  e2e_move_idle "$1" "$2"
  e2e_mark
  xdotool mousedown 1
  for x in $(seq $(($1 + 8)) 8 $(($1 + length))); do
    e2e_mark
    xdotool mousemove "$x" "$2"
    e2e_wait_pointer "$x" "$2"
  done
  e2e_mark
  xdotool mouseup 1
  e2e_wait_idle
  away
  e2e_wait_idle
}

# luminances <x> <y> <w> <h>: the relative luminance of every pixel of a piece of the last screenshot,
# one a line, darkest first.
luminances() {
  convert "$work/screen.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- | awk -F'[(),]' '
    function ch(v) { v /= 255; return v <= 0.03928 ? v / 12.92 : exp(2.4 * log((v + 0.055) / 1.055)) }
    NR > 1 { printf "%.6f\n", 0.2126 * ch($3) + 0.7152 * ch($4) + 0.0722 * ch($5) }' | sort -g
}
# label_contrast <x> <y> <w> <h>: how a label reads on its ground, as 100 times the contrast ratio of
# the letters (the darkest or the lightest pixel, whichever lies further from the ground) to the
# piece's median (the ground around them).
label_contrast() {
  luminances "$@" | awk '{ l[NR] = $1 } END {
    m = l[int((NR + 1) / 2)]; f = (m - l[1] > l[NR] - m) ? l[1] : l[NR]
    hi = f > m ? f : m; lo = f > m ? m : f
    printf "%d\n", 100 * (hi + 0.05) / (lo + 0.05) }'
}
# click_at <x> <y> [button]: a click at a screen point; the move and then the click each wait until
# the program has taken them, so that a busy program loses neither. (Press and release go together:
# a stencil's right button runs a loop of its own until the release.)
click_at() {
  e2e_move_idle "$1" "$2"
  e2e_mark
  xdotool click "${3:-1}"
  e2e_wait_idle
}
