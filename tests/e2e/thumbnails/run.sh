#!/usr/bin/env bash
# Thumbnails of a saved painting as the desktop makes them: the program paints a stroke and saves
# it, then the thumbnail service's entry runs its command with the size, the file and the output
# filled in. The provider's PNG has the fitted size and is the file's own preview resampled (each
# channel within 1 of an exact reference computed here, rounded down), with the stroke in it; the
# extractor's (the same command with --extractor) is the whole box, white around the centred
# picture, with the badge. Registering with a private data folder puts the entry where the service
# looks and the file type into the user's MIME database; unregistering takes them away.
# Usage: run.sh <path to tintora> <path to tintora-thumbnailer> <built tintora.thumbnailer entry>
set -u
program="$1"
host="$2"
entry="$3"
. "$(dirname "$0")/../xvfb_session.sh"
e2e_start
e2e_map_on
saved="$work/stroke.tzp"
size=128

# 1. A stroke on the paper, saved with Ctrl+S through the file dialog.
e2e_open_main "$program"
e2e_geometry
e2e_require_paper "$cx" "$cy"
e2e_stroke_idle "$cx" "$cy"
e2e_move_idle $((X + 20)) $((Y + HEIGHT - 4))
e2e_answer "$saved"
e2e_key ctrl+s
# The title takes the file's name once the painting has been written.
saved_title() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "Tintora - stroke" ]; }
e2e_wait_state 60 saved_title
[ -s "$saved" ] || { echo "no file was saved"; cat "$work/out.log"; exit 1; }
e2e_focus
xdotool key --clearmodifiers alt+F4
e2e_wait_state 30 e2e_ended
kill -0 "$app_pid" 2>/dev/null && { echo "the program did not quit"; e2e_close; exit 1; }
wait "$app_pid"
app_pid=""
echo "[$SECONDS s] painted and saved"

# 2. The file's own preview: the chunk 0xFF003081, found by walking the chunks from byte 46.
length=$(stat -c %s "$saved")
offset=46
while [ $((offset + 12)) -le "$length" ]; do
  id=$(od -An -tx4 -j "$offset" -N4 "$saved" | tr -d ' ')
  bytes=$(od -An -tu8 -j $((offset + 4)) -N8 "$saved" | tr -d ' ')
  if [ "$id" = "ff003081" ]; then
    tail -c +$((offset + 13)) "$saved" | head -c "$bytes" >"$work/preview.png"
    break
  fi
  offset=$((offset + 12 + bytes))
done
[ -s "$work/preview.png" ] || { echo "the saved file holds no preview"; exit 1; }
read -r pw ph <<<"$(identify -format '%w %h' "$work/preview.png")"
echo "preview $pw x $ph"

# 3. The entry's command with %s, %i and %o filled in, the host found on the PATH as installed.
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
[ -n "$exec_line" ] || { echo "the entry has no Exec line"; exit 1; }
# thumbnail <output> [extra option]: runs the entry's command; the option follows the command name.
thumbnail() {
  local words=() word
  read -r -a words <<<"$exec_line"
  local command=("${words[0]}")
  [ $# -gt 1 ] && command+=("$2")
  for word in "${words[@]:1}"; do
    case "$word" in
      %s) command+=("$size") ;;
      %i) command+=("$saved") ;;
      %o) command+=("$1") ;;
      *) command+=("$word") ;;
    esac
  done
  PATH="$(dirname "$host"):$PATH" "${command[@]}"
}
failed=0
thumbnail "$work/provider.png" || { echo "the provider's command failed"; exit 1; }
thumbnail "$work/extractor.png" --extractor || { echo "the extractor's command failed"; exit 1; }

# 4. The provider's picture: the fitted size, and every pixel as the exact resample rounded down,
# within 1 on each channel.
rgba() { convert "$1" -depth 8 rgba:- | od -An -v -tu1 -w4; }
read -r tw th <<<"$(identify -format '%w %h' "$work/provider.png")"
echo "provider's thumbnail $tw x $th"
{ rgba "$work/preview.png"; echo "--"; rgba "$work/provider.png"; } | awk -v sw="$pw" -v sh="$ph" -v box="$size" -v dw="$tw" -v dh="$th" '
  function composite(p, b, a) { if (a == 0) return b; if (a == 255) return p; return b + (p - b + 1) * a / 256 }
  function at(x, y, k) { return composite(src[y * sw + x, k], k == 2 ? 250 : 255, src[y * sw + x, 3]) }
  function floor_(v) { return v < 0 ? -int(-v + 0.999999) : int(v + 1e-3) }
  $1 == "--" { part = 2; n = 0; next }
  part != 2 { src[n, 0] = $1; src[n, 1] = $2; src[n, 2] = $3; src[n, 3] = $4; n++; next }
  { out[n, 0] = $1; out[n, 1] = $2; out[n, 2] = $3; n++ }
  END {
    fw = int(sw / (sh / box)); fh = box
    if (fw > box) { fw = box; fh = int(sh / (sw / box)) }
    if (fw > sw || fh > sh) { fw = sw; fh = sh }
    if (fw < 1) fw = 1; if (fh < 1) fh = 1
    bw = fw < 6 ? 6 : fw; bh = fh < 6 ? 6 : fh
    if (dw != bw || dh != bh) { print "size " dw "x" dh ", expected " bw "x" bh; exit 1 }
    sx = int(sw * 65536 / fw); sy = int(sh * 65536 / fh)
    bad = 0; painted = 0
    for (i = 0; i < fh; i++) for (j = 0; j < fw; j++) for (k = 0; k < 3; k++) {
      if (sw == fw && sh == fh) ref = src[i * sw + j, k]
      else if (sx >= 131072 && sy >= 131072) {
        r0 = int(sy * i / 65536); r1 = int(sy * (i + 1) / 65536); c0 = int(sx * j / 65536); c1 = int(sx * (j + 1) / 65536)
        sum = 0; for (r = r0; r < r1; r++) for (c = c0; c < c1; c++) sum += int(at(c, r, k))
        ref = sum / ((r1 - r0) * (c1 - c0))
      } else {
        y = sy * i + (sy >= 32768 ? sy - 32768 : 0) - 32768; x = sx * j + (sx >= 32768 ? sx - 32768 : 0) - 32768
        r = y < 0 ? 0 : int(y / 65536); c = x < 0 ? 0 : int(x / 65536)
        if (r > sh - 1) r = sh - 1; if (c > sw - 1) c = sw - 1
        fy = int((y < 0 ? y + 16777216 : y) / 256) % 256 / 256; fx = int((x < 0 ? x + 16777216 : x) / 256) % 256 / 256
        r2 = r < sh - 1 ? r + 1 : r; c2 = c < sw - 1 ? c + 1 : c
        t = at(c, r, k) + (at(c2, r, k) - at(c, r, k)) * fx; u = at(c, r2, k) + (at(c2, r2, k) - at(c, r2, k)) * fx
        ref = t + (u - t) * fy
      }
      got = out[(i + int((bh - fh) / 2)) * dw + j + int((bw - fw) / 2), k]
      d = got - floor_(ref); if (d < 0) d = -d
      if (d > 1) { if (bad < 5) print "pixel " j "," i " channel " k ": " got ", reference " ref; bad++ }
      if (k == 0 && (got < 200 || out[(i + int((bh - fh) / 2)) * dw + j + int((bw - fw) / 2), 1] < 200)) painted++
    }
    print "pixels off the reference: " bad ", painted pixels: " painted
    if (bad > 0 || painted == 0) exit 1
  }' || { echo "the provider's thumbnail is not the preview resampled"; failed=1; }

# 5. The extractor's: the whole box, white above and below the centred picture (the provider's
# picture, as both resample the same preview), the badge 3 px from the corner.
read -r ew eh <<<"$(identify -format '%w %h' "$work/extractor.png")"
[ "$ew" = "$size" ] && [ "$eh" = "$size" ] || { echo "the extractor's thumbnail is $ew x $eh"; failed=1; }
top=$(((size - th) / 2))
colour() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
for point in "$((size / 2)) 0" "3 $((top - 1))" "$((size / 2)) $((top + th))" "0 $((size - 1))"; do
  read -r px py <<<"$point"
  [ "$py" -ge 0 ] && [ "$py" -lt "$top" -o "$py" -ge "$((top + th))" ] || continue
  [ "$(colour "$work/extractor.png" "$px" "$py")" = "#FFFFFF" ] || { echo "not white at $px,$py"; failed=1; }
done
badge=$((size - 18 - 3))
convert "$work/extractor.png" -crop "${size}x$((badge - top))+0+$top" +repage "$work/extractor_picture.png"
convert "$work/provider.png" -crop "${size}x$((badge - top))+0+0" +repage "$work/provider_picture.png"
[ "$(e2e_changed extractor_picture provider_picture)" = 0 ] || { echo "the extractor's picture differs from the provider's"; failed=1; }
[ "$(colour "$work/extractor.png" "$badge" $((badge + 5)))" = "#3A2A1E" ] || { echo "no badge frame at $badge"; failed=1; }
[ "$(colour "$work/extractor.png" $((badge + 4)) $((badge + 4)))" = "#D8342C" ] || { echo "no badge paint"; failed=1; }

# 6. Registration in the private data folder: the entry where the service looks, then gone.
registered="$XDG_DATA_HOME/thumbnailers/tintora.thumbnailer"
"$host" --register || { echo "--register failed"; failed=1; }
grep -qx "Exec=$(dirname "$host")/tintora-thumbnailer -s %s %i %o" "$registered" 2>/dev/null ||
  { echo "no registered entry for this host"; cat "$registered"; failed=1; }
# The file type goes into the private MIME folder, and its database is compiled where the desktop's
# updater is installed (it runs beside the host, so its result is waited for).
package="$XDG_DATA_HOME/mime/packages/tintora.xml"
cmp -s "$package" "$(dirname "$0")/../../../resources/desktop/tintora.xml" ||
  { echo "--register did not install the file type"; failed=1; }
knows_paintings() { grep -qF 'application/x-tintora-painting:*.tzp' "$XDG_DATA_HOME/mime/globs2" 2>/dev/null; }
if command -v update-mime-database >/dev/null; then
  e2e_wait_until 30 knows_paintings || { echo "the user's MIME database does not know *.tzp"; failed=1; }
fi
"$host" --unregister || { echo "--unregister failed"; failed=1; }
[ ! -e "$registered" ] || { echo "--unregister left the entry"; failed=1; }
[ ! -e "$package" ] || { echo "--unregister left the file type"; failed=1; }
[ "$failed" = 0 ] && echo "[$SECONDS s] thumbnails as the desktop makes them"
exit "$failed"
