#!/usr/bin/env bash
# The update check as a user meets it, against the HTTP test server named in the program's own
# settings (UpdateServer, written as the README says) and with a stand-in for the system's opener on
# PATH that records what it is asked to open:
#  1. Help -> "Check for updates..." shows the checking state, then the newer version's headline
#     and the server's news; a click on a news link and on the update page button reach the opener
#     with their web addresses, a news link to a local file reaches it not at all.
#  2. A reply that says the program is up to date shows that state.
#  3. A server that closes the connection at once gives the failed state.
#  4. Closing the pane while a slow reply is pending cancels the check: the late reply never shows.
# The server holds a reply until the flow has seen what must come before it (a file the flow makes in
# the server's folder), so a busy machine cannot bring the reply first.
# Usage: run.sh <path to tintora> <path to tz-http-test-server>
set -u
program="$1"
server="$2"
. "$(dirname "$0")/../xvfb_session.sh"
. "$(dirname "$0")/../../tools/http_test_server.sh"
e2e_start
e2e_map_on
trap 'http_test_server_stop; e2e_cleanup' EXIT

wait_for() { e2e_wait_or_fail "$@"; }
# A news item in UTF-16 with its byte-order mark and the "%%" that ends it, as script escapes.
item() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -s ' \n' ' ' |
  sed 's/^ //; s/ $//; s/ /\\x/g; s/^/\\xff\\xfe\\x/; s/$/\\x25\\x25/'; }
reply() { printf 'send HTTP/1.0 200 OK\\r\\nContent-Type: text/plain\\r\\n\\r\\n%s\n' "$1"; }
newer="Results:[UPTODATE:NO,LATESTVER:2.1,UPDATEURL:https://www.tintora.example/get%%]News:[$(item 'New brushes are here. {https://news.tintora.example/brushes}')$(item 'A look at your files {file:///etc/passwd}')$(item 'DOWNLOAD now: the new version paints faster.')]"
current="Results:[UPTODATE:YES,LATESTVER:2.0%%]News:[$(item 'Nothing new today.')]"
{
  echo "connection"; echo "read-request"; echo "await 120000 seen-checking"; reply "$newer"; echo "close"
  echo "connection"; echo "read-request"; reply "$current"; echo "close"
  echo "connection"; echo "close"
  echo "connection"; echo "read-request"; echo "await 120000 pane-closed"; reply "$newer"; echo "close"
} >"$work/server.script"
http_test_server_start "$server" "$work/server.script" || { echo "the test server did not start"; exit 1; }

# The program's settings name the test server as the update host, written by exactly the commands
# the README gives for it (its shell block that holds UpdateServer), with this server for host:port.
readme="$(dirname "$0")/../../../README.md"
awk '/^ *```sh$/ { inside = 1; block = ""; next }
     /^ *```$/ { if (inside && block ~ /UpdateServer/) printf "%s", block; inside = 0; next }
     inside { sub(/^  /, ""); block = block $0 "\n" }' "$readme" >"$work/update-server.sh"
grep -q "'host:port'" "$work/update-server.sh" || { echo "the README gives no UpdateServer commands"; exit 1; }
sed -i "s/'host:port'/'127.0.0.1:$HTTP_TEST_SERVER_PORT'/" "$work/update-server.sh"
bash "$work/update-server.sh" || { echo "the README's UpdateServer commands failed"; exit 1; }
settings="$XDG_DATA_HOME/Quillmoor Labs/Tintora 2"
grep -q "UpdateServer" "$settings/user.settings" || { echo "no UpdateServer line in $settings/user.settings"; exit 1; }
# The opener's stand-in.
cat >"$work/bin/xdg-open" <<'OPENER'
#!/usr/bin/env bash
printf '%s\n' "$*" >>"$E2E_WORK/opened.log"
OPENER
chmod +x "$work/bin/xdg-open"
: >"$work/opened.log"

e2e_open_main "$program"
e2e_geometry

# The widget map's line of a shown widget, and the shown news items (107012) top to bottom.
shown() { awk -v id="$1" '$1 == "widget" && $2 == id && $3 == 1' "$e2e_map" | head -n 1; }
news() { awk '$1 == "widget" && $2 == 107012 && $3 == 1' "$e2e_map" | sort -n -k5; }
headline_width() { shown 107010 | awk '{ print $6 }'; }
pane_shown() { [ -n "$(shown 107000)" ]; }
pane_gone() { ! pane_shown; }
key() { e2e_mark; xdotool key "$1"; e2e_wait_idle; }
check_from_menu() {
  e2e_click_widget 8022:1
  key Down; key Down; key Down; key Down
  key Return
}
close_pane() { key Escape; wait_for "Escape did not close the update pane" pane_gone; }
shot() { e2e_shot; cp "$work/screen.png" "$work/shot-$1.png"; }
failed=0

# 1. Checking, then the newer version with its news.
check_from_menu
wait_for "the menu did not open the update pane" pane_shown
checking="$(headline_width)"
[ "$(news | wc -l)" = 1 ] || { echo "the checking state shows more than its message"; failed=1; }
shot checking
: >"$HTTP_TEST_SERVER_DIR/seen-checking"
newer_shown() { [ "$(news | wc -l)" = 3 ] && [ -n "$(shown 107030)" ]; }
wait_for "the newer version and its news did not show" newer_shown
shot newer
[ "$(headline_width)" != "$checking" ] || { echo "the headline did not change"; failed=1; }
click_news() {
  local line
  line="$(news | sed -n "$1p")"
  read -r _ _ _ wx wy ww wh <<<"$line"
  e2e_mark; xdotool mousemove --sync $((wx + 20)) $((wy + wh / 2)); e2e_wait_idle
  e2e_mark; xdotool click 1; e2e_wait_idle
}
click_news 1
click_news 2
e2e_click_widget 107040
opener_calls() { wc -l <"$work/opened.log"; }
e2e_wait_state 30 e2e_at_least 2 opener_calls || echo "the opener was not asked twice"
printf 'https://news.tintora.example/brushes\nhttps://www.tintora.example/get\n' >"$work/expected.log"
if ! cmp -s "$work/opened.log" "$work/expected.log"; then
  echo "the opener was asked for:"; cat "$work/opened.log"; failed=1
fi
grep -qv '^https\?://' "$work/opened.log" && { echo "a non-web address reached the opener"; failed=1; }
echo "newer version: headline, news and links checked"
close_pane

# 2. Up to date.
key ctrl+u
wait_for "Ctrl+U did not open the update pane" pane_shown
current_shown() { [ -n "$(headline_width)" ] && [ "$(headline_width)" != "$checking" ] && [ -z "$(shown 107030)" ]; }
wait_for "the up-to-date state did not show" current_shown
current_width="$(headline_width)"
shot current
echo "up to date: shown"
close_pane

# 3. A server that closes at once: the failed state.
check_from_menu
wait_for "the menu did not open the update pane again" pane_shown
failed_shown() { w="$(headline_width)"; [ -n "$w" ] && [ "$w" != "$checking" ] && [ "$w" != "$current_width" ]; }
wait_for "the failed state did not show" failed_shown
shot failed
echo "failed: shown"
close_pane

# 4. Closed while the reply is pending: the late reply opens nothing.
key ctrl+u
wait_for "the update pane did not open for the slow reply" pane_shown
shot slow
# The check's request (the third the server read: the failing one sent none) has reached the
# server, whose reply waits.
e2e_wait_file "$HTTP_TEST_SERVER_DIR/request-3" || { echo "the slow check sent no request"; failed=1; }
close_pane
: >"$HTTP_TEST_SERVER_DIR/pane-closed"
# The server then answers and ends the connection, whether the program still listens or not.
http_test_server_wait_ended 4 60 || { echo "the server never ended the slow reply"; failed=1; }
e2e_mark; xdotool mousemove --sync 600 600; e2e_wait_idle
pane_gone || { echo "the cancelled check's reply still showed"; shot late; failed=1; }
echo "closing while checking: cancelled"
[ "$(wc -l <"$work/opened.log")" = 2 ] || { echo "the opener was asked again"; failed=1; }

e2e_close
exit "$failed"
