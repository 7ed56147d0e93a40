# private_display_start <folder> <screen WxHxD>: starts Xvfb on a display it picks itself (so servers
# started side by side never share one), waits until it accepts clients, and exports DISPLAY. Sets
# $xpid; the server's output goes to <folder>/xvfb.log. Fails the script when the server does not start.
# The server must not reset when its last client leaves: the tests' own short-lived probes (a window
# search before the program has connected) would otherwise end a connection the program opened
# during the reset, and the program would start without its display.
private_display_start() {
  local n
  : >"$1/display"
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xpid=$!
  # The server writes its display number once it accepts clients.
  for n in $(seq 1 600); do
    grep -q '^[0-9][0-9]*$' "$1/display" 2>/dev/null && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$1/display" || { echo "the X server did not start"; cat "$1/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n 1 "$1/display")"
}

# private_display_stop: ends the server of private_display_start and waits (at most 10 s) until it is
# gone, so that the next test never meets a server that is still closing down.
private_display_stop() {
  [ -n "${xpid:-}" ] || return 0
  kill "$xpid" 2>/dev/null
  local n
  for n in $(seq 1 100); do kill -0 "$xpid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  xpid=""
}
