#!/usr/bin/env bash
# A new painting made through the new-painting dialog has the size, unit and resolution typed into
# it, and the paper chosen in it: Ctrl+N shows the dialog, 720 and 400 pixels and 200 dots per inch
# are typed (Tab between the fields), the unit menu switches the fields to inches (3.60 x 2.00, the
# size stays), the first listed paper (the dark one) is chosen and the right half of the confirm bar
# creates the painting. The canvas shows the dark paper; Ctrl+S saves through the file dialog, the
# title follows the file's name, and the file's canvas header, resolution and unit chunks hold what
# was typed.
# Usage: run.sh <path to tintora>
set -u
program="$1"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on

shot() { e2e_shot; }
# Each click and key waits until the program has handled it.
click() { e2e_tap_idle "$1" "$2"; }
key() { e2e_key_idle "$@"; }
wait_for() { e2e_wait_or_fail "$@"; }

e2e_open_main "$program"
e2e_geometry
e2e_require_paper "$cx" "$cy"
[ "$HEIGHT" -ge 700 ] || { echo "the window is too low for the dialog's paper list"; exit 1; }

# The dialog's panels stand centred in a column, 10 px apart: the size box (480 x 110: the width
# field 80 x 22 at x 109, y 12, the unit button beside the fields), the tracing row (40), the paper
# box (367; its first cell's middle 130 px left of the window's middle and 68 px below the box's
# top), the paper settings (130) and the confirm bar (410 x 40).
stack=$((110 + 40 + 367 + 130 + 40 + 40))
top=$((Y + HEIGHT / 2 - stack / 2))
box=$((X + WIDTH / 2 - 240))
field_x=$((box + 149))
bar_y=$((top + stack - 20))

# Ctrl+N shows the dialog over the canvas.
shot
e2e_crop box "$box" "$top" 480 110
e2e_mark
e2e_key ctrl+n
dialog_shown() { e2e_crop now "$box" "$top" 480 110; [ "$(e2e_changed box now)" -gt 1000 ]; }
wait_for "Ctrl+N showed no dialog" dialog_shown
# Keys typed while the dialog still fades in can be lost on a busy machine: wait until it is idle.
e2e_wait_idle 60
shot
cp "$work/screen.png" "$work/shot-dialog.png"

# The width field has the focus on showing: a click there places the caret, Tab and Shift+Tab come
# back to it with its text selected; then Tab goes on to the height and the resolution, each taking
# the next number.
e2e_crop fields "$box" "$top" 480 110
click "$field_x" $((top + 23))
key Tab
key shift+Tab
key 7 2 0 Tab
key 4 0 0 Tab
key 2 0 0 Tab
typed() { e2e_crop now "$box" "$top" 480 110; [ "$(e2e_changed fields now)" -gt 0 ]; }
wait_for "typing changed no field" typed

# Inches, the unit menu's second row (rows of 20 px below the pointer, after 10 px): the unit labels
# change, the size in pixels does not.
e2e_crop units $((box + 192)) "$top" 48 66
click $((box + 214)) $((top + 39))
click $((box + 254)) $((top + 80))
unit_shown() { e2e_crop now $((box + 192)) "$top" 48 66; [ "$(e2e_changed units now)" -gt 0 ]; }
wait_for "the unit menu changed no unit label" unit_shown
cp "$work/screen.png" "$work/shot-inches.png"

# The first paper cell (the listing is sorted by name: the samples' dark paper), then the right
# half of the confirm bar.
click $((X + WIDTH / 2 - 130)) $((top + 238))
click $((X + WIDTH / 2 + 102)) "$bar_y"
dark_paper() {
  read -r r g b <<<"$(e2e_channels "$cx" "$cy")"
  [ "$r" -lt 100 ] && [ "$g" -lt 100 ] && [ "$b" -lt 100 ]
}
wait_for "the canvas does not show the dark paper chosen" dark_paper
cp "$work/screen.png" "$work/shot-created.png"
echo "created on the dark paper: $r $g $b"
title="$(xdotool getwindowname "$window")"
[ "$title" = "Tintora - Untitled" ] || { echo "the new painting's title is '$title'"; exit 1; }

# Ctrl+S asks where to save a painting that was never saved; the title takes the file's name.
e2e_answer "$work/sized.tzp"
e2e_key ctrl+s
for i in $(seq 1 150); do [ "$(xdotool getwindowname "$window")" = "Tintora - sized" ] && break; sleep 0.2; done
title="$(xdotool getwindowname "$window")"
[ "$title" = "Tintora - sized" ] || { echo "after the save the title is '$title'"; cat "$work/dialog.log"; exit 1; }
[ "$(e2e_dialog_calls)" -eq 1 ] || { echo "the file dialog was asked $(e2e_dialog_calls) times"; exit 1; }

# The saved painting, read back in one pass: the maker and product lines (each ended by CR LF), the
# version, then chunks {u32 id, u64 length, payload}, little-endian. The canvas header holds the
# name (UTF-16, ended by 0) and the width and height, the resolution chunk a float, the unit chunk an
# int; all three come before the layers (the bulk of the file): the first 2 MB hold them.
read -r maker width height resolution unit <<<"$(head -c 2097152 "$work/sized.tzp" | od -An -v -t u1 | awk '
  { for (i = 1; i <= NF; i++) b[n++] = $i }
  function u32(at) { return b[at] + 256 * (b[at + 1] + 256 * (b[at + 2] + 256 * b[at + 3])) }
  function f32(at,   bits, e, m) {
    bits = u32(at); e = int(bits / 8388608) % 256; m = bits % 8388608
    return (e == 0 ? 0 : (1 + m / 8388608) * 2 ^ (e - 127)) * (bits >= 2147483648 ? -1 : 1)
  }
  END {
    maker = ""
    for (i = 0; i < 29; i++) maker = maker sprintf("%c", b[i])
    maker = (maker == "Quillmoor Labs Project file. " && b[29] == 13 && b[30] == 10) ? "ok" : "bad"
    for (at = 31; at < n && b[at] != 13; at++) ;
    at += 2 + 4
    w = "-"; h = "-"; r = "-"; u = "-"
    while (at + 12 <= n) {
      id = u32(at); len = u32(at + 4); if (u32(at + 8) != 0) break
      p = at + 12
      if (id == 4278202370) {          # 0xFF003002, the canvas header
        for (q = p; q + 1 < n && (b[q] || b[q + 1]); q += 2) ;
        w = u32(q + 2); h = u32(q + 6)
      } else if (id == 4278202625) {   # 0xFF003101, the resolution
        r = f32(p)
      } else if (id == 4278203392) {   # 0xFF003400, the unit
        u = u32(p); break
      }
      at = p + len
    }
    print maker, w, h, r, u
  }')"
echo "saved: maker line $maker, ${width}x${height} at $resolution dpi, unit $unit"
failed=0
[ "$maker" = ok ] || { echo "the file does not begin with the maker line"; failed=1; }
[ "${width}x${height}" = 720x400 ] || { echo "the saved painting is not 720 x 400"; failed=1; }
[ "$resolution" = 200 ] || { echo "the saved resolution is not 200"; failed=1; }
[ "$unit" = 1 ] || { echo "the saved unit is not inches"; failed=1; }

# Saved, the painting closes without a question.
e2e_close
e2e_expect painting-size 720x400
[ "$failed" -eq 0 ] && [ "$e2e_failed" -eq 0 ] || exit 1
[ -n "${E2E_KEEP:-}" ] && cp "$work"/*.png "$E2E_KEEP"/
exit 0
