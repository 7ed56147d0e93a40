#!/usr/bin/env bash
# A TIFF chosen with the toolbox's Tracing button becomes the tracing image. The program decodes every
# TIFF in its helper program beside it, behind a wall, so this is the installed helper at work in the
# running program: the canvas shows the picture's colour where it showed paper, no message prompt
# comes (a helper that could not start is told in one), and the next click on the button opens the
# tracing menu, as it does only with an image loaded.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
# A message box would show as the program's own prompt (101100), where the flow can see it.
unset TINTORA_MESSAGE_BOXES
failed=0
fail() { echo "$*"; failed=1; }
helper="$(dirname "$program")/tintora-isolated-decoder"
[ -x "$helper" ] || { echo "no helper beside the program: $helper"; exit 1; }
# Larger than the canvas, so that it covers the paper wherever it is placed.
trace="$work/trace.tif"
convert -size 3000x2400 xc:'#c02818' -compress lzw "$trace"
[ "$(head -c 2 "$trace")" = II ] || [ "$(head -c 2 "$trace")" = MM ] || { echo "the picture made is no TIFF"; exit 1; }

e2e_open_main "$program"
e2e_wait_idle 60
e2e_geometry
px="$cx" py=$((cy + 120))
e2e_require_paper "$px" "$py"
button_up() { e2e_shown 51774; }
e2e_wait_until 60 button_up || { echo "the toolbox shows no Tracing button"; cat "$work/out.log"; exit 1; }
e2e_widget_rect 51774
bx=$((wx + ww / 2)) by=$((wy + wh / 2))

# The picture chosen: the dialog answers, and the canvas shows its red over the paper.
e2e_answer "$trace"
answers="$(e2e_dialog_answers)"
e2e_tap_idle "$bx" "$by"
e2e_wait_dialog $((answers + 1)) || { echo "the Tracing button asked for no picture"; cat "$work/out.log"; exit 1; }
e2e_move_idle 300 400
# The tracing image lies faintly over the paper: white paper turns a clear pink.
traced() {
  read -r r g b <<<"$(e2e_channels "$px" "$py")"
  [ "$r" -gt $((g + 12)) ] && [ "$r" -gt $((b + 12)) ]
}
if e2e_wait_until 60 traced; then
  echo "the canvas shows the TIFF as its tracing image ($r $g $b)"
else
  fail "the canvas shows no tracing image where the paper was ($r $g $b)"
fi
cp "$work/screen.png" "$work/tracing-tiff.png"
if e2e_shown 101100; then
  fail "a message prompt came up after the TIFF was chosen"
  cat "$work/out.log"
  e2e_key_idle Escape
fi

# With an image loaded, the button opens the tracing menu instead of the dialog.
calls="$(e2e_dialog_calls)"
e2e_tap_idle "$bx" "$by"
menu_up() { e2e_shown 6010; }
if e2e_wait_until 20 menu_up; then
  echo "with the TIFF loaded the button opens the tracing menu"
  e2e_key_idle Escape
else
  fail "with the TIFF loaded the button opened no menu"
fi
[ "$(e2e_dialog_calls)" = "$calls" ] || fail "with the TIFF loaded the button asked for a file again"
e2e_close
exit "$failed"
