# Shared steps of the whole-program tests, sourced by them: a private X server, a work folder that
# goes at the end, finding the program's window and closing it with Alt+F4.
# After e2e_start: $work, $DISPLAY. Programs started by a test put their process id in $app_pid.
skip=77
. "$(dirname "${BASH_SOURCE[0]}")/private_display.sh"
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit $skip; }
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing"; exit 1; }
done

work="$(mktemp -d)"
xpid=""
app_pid=""
# A failed test keeps its screenshots, widget maps, dialog records and program output in
# $E2E_ARTIFACTS/<test> (by default e2e-artifacts beside the test's working folder) for CI to collect;
# with E2E_KEEP_ALL=1 every test keeps them (a gallery of one run).
e2e_name="$(basename "$0" .sh)"
[ "$e2e_name" = run ] && e2e_name="$(basename "$(dirname "$0")")"
e2e_keep_artifacts() {
  local into="${E2E_ARTIFACTS:-$PWD/e2e-artifacts}/$e2e_name"
  mkdir -p "$into" 2>/dev/null || return 0
  find "$work" -maxdepth 1 -type f \( -name '*.png' -o -name '*.log' -o -name '*.txt' -o -name '*.map' \
    -o -name '*.idle' -o -name '*.frames' -o -name '*.pointer' \) -exec cp {} "$into/" \; 2>/dev/null
  echo "artifacts kept in $into"
}
e2e_cleanup() {
  local rc=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  private_display_stop
  if [ "${E2E_KEEP_ALL:-0}" = 1 ] || { [ "$rc" -ne 0 ] && [ "$rc" -ne "$skip" ]; }; then
    e2e_keep_artifacts
  fi
  rm -rf "$work"
}
trap e2e_cleanup EXIT

# e2e_start: a private X server on a display it picks itself (so tests running side by side never
# share one), its own HOME and XDG folders, no sound device, and a stand-in file dialog. The old
# display-range arguments are accepted and ignored.
e2e_start() {
  private_display_start "$work" 1024x768x24
  # The system libraries behind the window system keep a few blocks to the end; leaks of our own
  # code are the unit tests' business.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  # A test machine may have no sound server, and opening one can stall: sounds go nowhere.
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  # The program's own data (language choice, restart painting, preferences) stays in the test's
  # folder, and a question box answers on stderr: "no" to saving a changed painting on the way out.
  export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
  export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export TINTORA_MESSAGE_BOXES=stderr
  export TINTORA_MESSAGE_BOX_ANSWER="${TINTORA_MESSAGE_BOX_ANSWER:-no}"
  # The stand-in file dialog: each call records its arguments in $work/dialog.log and takes the first
  # line of $work/answers ("cancel", or no line at all, cancels), after E2E_DIALOG_WAIT seconds when
  # that is set and for as long as $work/dialog.hold exists (e2e_hold_dialog); the answer it gives
  # goes to $work/dialog.answered. Asked for its options it names those that tie it to the program's
  # window.
  mkdir -p "$work/bin"
  cat >"$work/bin/zenity" <<'DIALOG'
#!/usr/bin/env bash
[ "$1" = --help-general ] && { printf '  --attach=WINDOW\n  --modal\n'; exit 0; }
printf '%s\n' "$*" >>"$E2E_WORK/dialog.log"
[ -n "${E2E_DIALOG_WAIT:-}" ] && sleep "$E2E_DIALOG_WAIT"
while [ -e "$E2E_WORK/dialog.hold" ]; do sleep 0.05; done
answer="$(head -n 1 "$E2E_WORK/answers" 2>/dev/null)"
sed -i 1d "$E2E_WORK/answers" 2>/dev/null
printf '%s\n' "${answer:-cancel}" >>"$E2E_WORK/dialog.answered"
{ [ -z "$answer" ] || [ "$answer" = cancel ]; } && exit 1
printf '%s\n' "$answer"
DIALOG
  chmod +x "$work/bin/zenity"
  : >"$work/answers"
  export E2E_WORK="$work"
  export PATH="$work/bin:$PATH"
}

# e2e_answer <line>: queues the file dialog's next answer (a path, or "cancel").
e2e_answer() { printf '%s\n' "$1" >>"$work/answers"; }
# e2e_dialog_calls: how many times the file dialog was asked.
e2e_dialog_calls() { [ -f "$work/dialog.log" ] && wc -l <"$work/dialog.log" || echo 0; }
# e2e_dialog_answers: how many times the file dialog has answered (a path or a cancel).
e2e_dialog_answers() { [ -f "$work/dialog.answered" ] && wc -l <"$work/dialog.answered" || echo 0; }
# e2e_hold_dialog / e2e_release_dialog: from now on the file dialog stays open until released.
e2e_hold_dialog() { : >"$work/dialog.hold"; }
e2e_release_dialog() { rm -f "$work/dialog.hold"; }

# e2e_wait_state <seconds> <condition...>: checks the condition (a file, a log line, the widget map,
# anything but the screen) every 0.1 s until it holds; 1 when it never did in time.
e2e_wait_state() {
  local deadline=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    e2e_nap 0.1
  done
}
# e2e_at_least <number> <command...>: the command prints a count of at least that number.
e2e_at_least() { local n="$1"; shift; [ "$("$@")" -ge "$n" ]; }
# e2e_wait_dialog <n> [seconds]: waits (30 s) until the file dialog has answered n times in all; with
# the widget map on, then until the program has gone idle after the e2e_mark made before the step
# that opened the dialog (so after it handled the answer); 1 when the dialog never answered.
e2e_wait_dialog() {
  e2e_wait_state "${2:-30}" e2e_at_least "$1" e2e_dialog_answers || return 1
  [ -z "$e2e_map" ] || e2e_wait_idle
}
# e2e_wait_file <path> [seconds]: waits (30 s) until the file exists and is not empty; 1 when it
# never did.
e2e_wait_file() { e2e_wait_state "${2:-30}" test -s "$1"; }

# e2e_stall_report <name>: what the screen and the program were doing when it stalled, kept with the
# test's artifacts as <name>.png and <name>.txt: a screenshot, the top-level windows with their names,
# and the program's threads.
e2e_stall_report() {
  local record="$work/$1.txt"
  import -window root "$work/$1.png" 2>/dev/null
  local id
  for id in $(xdotool search --name '.' 2>/dev/null); do
    echo "window $id: $(xdotool getwindowname "$id" 2>/dev/null)"
  done >"$record"
  {
    echo "the test's display: $DISPLAY"
    command -v xwininfo >/dev/null && xwininfo -root -tree 2>&1 | head -40
  } >>"$record"
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "the program is still running (pid $app_pid)" >>"$record"
    tr '\0' '\n' <"/proc/$app_pid/environ" 2>/dev/null | grep -E '^(DISPLAY|XAUTHORITY|SDL_)' >>"$record"
    command -v gdb >/dev/null &&
      timeout 60 gdb -p "$app_pid" -batch -ex 'thread apply all bt' >>"$record" 2>&1
  else
    echo "the program has ended" >>"$record"
  fi
  cat "$record"
}
# e2e_no_window_report: the record of a start that showed no main window.
e2e_no_window_report() { e2e_stall_report no-window; }

# e2e_find_window <name pattern> [least width]: sets $window, or fails the test with the program's
# output. The splash screen comes first and may carry the main window's name: a least width tells
# them apart.
e2e_find_window() {
  local least="${2:-0}"
  e2e_window_pattern="$1"
  e2e_window_least="$least"
  window=""
  local i
  # A sanitizer build on a busy machine can take many seconds to show its first window; the wait is
  # counted in seconds, as the searches themselves take longer on such a machine.
  local wait="${e2e_window_wait:-150}"
  local deadline=$((SECONDS + wait))
  while [ "$SECONDS" -lt "$deadline" ]; do
    local id
    window=""
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
      if [ "${WIDTH:-0}" -ge "$least" ]; then window="$id"; break; fi
    done
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    if kill -0 "$app_pid" 2>/dev/null; then echo "no window named '$1' showed in $wait s: the start stalled"
    else echo "the program ended before its window showed"; fi
    cat "$work/out.log"
    e2e_no_window_report
    exit 1
  fi
  # Input goes to the main window only once the splash in front of it has gone.
  if [ "$least" -gt 0 ]; then
    local small
    for i in $(seq 1 200); do
      small=""
      for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        [ "${WIDTH:-0}" -lt "$least" ] && small="$id"
      done
      [ -z "$small" ] && break
      sleep 0.1
    done
    # The splash can pass the width test while it is being made: look again now that it has gone.
    for i in $(seq 1 100); do
      for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        [ "${WIDTH:-0}" -ge "$least" ] || continue
        # Only a window that is still there a moment later is the main window.
        sleep 0.3
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        if [ "${WIDTH:-0}" -ge "$least" ]; then window="$id"; return 0; fi
      done
      sleep 0.1
    done
    echo "the main window went away"; cat "$work/out.log"; exit 1
  fi
}

# e2e_window_again: $window found afresh by the name (and least width) of the last e2e_find_window,
# for a step that sends to it: a toolkit may make its window anew while it starts, and an event sent
# to the old one fails. Keeps $window when that window is still shown with the name.
e2e_window_again() {
  local id
  [ -n "${e2e_window_pattern:-}" ] || return 0
  for id in $(command xdotool search --onlyvisible --name "$e2e_window_pattern" 2>/dev/null); do
    [ "$id" = "$window" ] && return 0
  done
  local X Y WIDTH HEIGHT SCREEN
  e2e_find_window "$e2e_window_pattern" "${e2e_window_least:-0}"
}

# e2e_focus: the input focus to $window, found afresh.
e2e_focus() {
  e2e_window_again
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}

# e2e_ended: the program of $app_pid has ended.
e2e_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# e2e_save_prompt_shown: the prompt that offers to save a changed painting (widget 1000) is shown.
e2e_save_prompt_shown() { e2e_shown 1000; }
# e2e_ended_or_prompt: the program has ended, or shows the save prompt.
e2e_ended_or_prompt() { e2e_ended || e2e_save_prompt_shown; }

# e2e_close: Alt+F4 to $window; fails the test unless the program ends with exit code 0. With the
# widget map on, the question about a changed painting is answered once the map shows it, not after
# a time. A program that does not close leaves the same record as a start that stalled (no-close.*).
e2e_close() {
  local i rc
  e2e_focus
  sleep 0.2
  e2e_mark
  xdotool key --clearmodifiers alt+F4
  if [ -n "$e2e_map" ]; then
    e2e_wait_state 60 e2e_ended_or_prompt
  else
    for i in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  # A changed painting is offered for saving first: "n" answers the prompt with don't save.
  if kill -0 "$app_pid" 2>/dev/null; then
    xdotool key --clearmodifiers n
    e2e_wait_state 60 e2e_ended
  fi
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "the program did not close"
    e2e_stall_report no-close
    exit 1
  fi
  wait "$app_pid"
  rc=$?
  app_pid=""
  echo "exit code $rc"
  [ "$rc" -eq 0 ] || { cat "$work/out.log"; exit 1; }
}

# e2e_pixel <x> <y>: the screenshot's colour at a screen point, as convert prints it.
e2e_pixel() { convert "$work/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1; }

# e2e_open_main <program> [arguments...]: starts the program with its exit report in
# $work/report.txt and its output in $work/out.log, and waits for its main window ($window). A start
# that shows no main window in 90 s is a hang the painter would see: the test fails, and its record
# (no-window.*: a screenshot, the windows shown and the program's threads) stays with the artifacts.
e2e_open_main() {
  local began=$SECONDS
  TINTORA_TEST_REPORT="$work/report.txt" "$@" >"$work/out.log" 2>&1 &
  app_pid=$!
  e2e_window_wait=90 e2e_find_window '^Tintora( - .*)?$' 600
  echo "the main window came after $((SECONDS - began)) s"
}

# e2e_shot: a screenshot of the whole screen as $work/screen.png.
e2e_shot() { import -window root "$work/screen.png"; }
# e2e_wait_until <seconds> <condition...>: screenshots until the condition holds; 1 when it never did
# in time.
e2e_wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while :; do
    e2e_shot
    "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.3
  done
}
# e2e_wait_or_fail <what> <condition...>: as e2e_wait_until for up to 30 s; the test fails with <what>
# and the program's output when the condition never held.
e2e_wait_or_fail() {
  local what="$1"
  shift
  e2e_wait_until 30 "$@" && return 0
  echo "$what"; cat "$work/out.log"; exit 1
}

# e2e_report_run <program> [arguments...]: starts the program (with the environment the caller
# exported), closes it once its main window shows, and prints its exit report ($work/report.txt).
e2e_report_run() {
  rm -f "$work/report.txt"
  e2e_open_main "$@"
  sleep 0.5
  e2e_close
  cat "$work/report.txt"
}

# e2e_viewer_start <path to tz-paneview> <Resources folder> <mode>: starts the pane viewer in a mode
# with its exit report in $work/report.txt, waits for its window and sets $X, $Y, $WIDTH, $HEIGHT.
e2e_viewer_start() {
  TINTORA_TEST_REPORT="$work/report.txt" "$1" --resources "$2" --mode "$3" >"$work/out.log" 2>&1 &
  app_pid=$!
  e2e_find_window "^Pane viewer: $3\$"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
}

# e2e_report_value <name>: the value of the exit report's line "<name> <value>".
e2e_report_value() { sed -n "s/^$1 //p" "$work/report.txt"; }

# e2e_expect <name> <value>: checks a line of the exit report; a mismatch sets e2e_failed to 1.
e2e_failed=0
e2e_expect() {
  if [ "$(e2e_report_value "$1")" = "$2" ]; then echo "$1: $2"
  else echo "$1: expected $2, got '$(e2e_report_value "$1")'"; e2e_failed=1; fi
}

# e2e_geometry: $X, $Y, $WIDTH, $HEIGHT of $window, and its centre $cx, $cy.
e2e_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
  cx=$((X + WIDTH / 2))
  cy=$((Y + HEIGHT / 2))
}

# e2e_key <key>: a key to $window, which takes the focus first.
e2e_key() {
  e2e_focus
  xdotool key --clearmodifiers "$1"
}

# e2e_channels <x> <y>: "r g b" (decimal) of the screenshot at a screen point.
e2e_channels() {
  e2e_pixel "$1" "$2" | sed -n 's/.*#\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\).*/\1 \2 \3/p' |
    { read -r r g b; echo "$((16#$r)) $((16#$g)) $((16#$b))"; }
}

# e2e_wait_for_paper <x> <y>: screenshots until the point shows white paper, for up to 20 s; the first
# painting may take a while to show on a busy machine. Sets r, g, b to the last colour seen; 1 when
# the paper never showed.
e2e_wait_for_paper() {
  local attempt
  for attempt in $(seq 1 40); do
    sleep 0.5
    import -window root "$work/screen.png"
    read -r r g b <<<"$(e2e_channels "$1" "$2")"
    [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ] && return 0
  done
  return 1
}

# e2e_require_paper <x> <y>: as e2e_wait_for_paper, but a canvas that never shows white paper fails
# the test.
e2e_require_paper() {
  if e2e_wait_for_paper "$1" "$2"; then echo "canvas before the strokes: $r $g $b"; return 0; fi
  echo "the canvas does not show white paper: $r $g $b"
  exit 1
}

# e2e_crop <name> <x> <y> <w> <h>: a piece of the last screenshot, as $work/<name>.png.
e2e_crop() { convert "$work/screen.png" -crop "$4x$5+$2+$3" +repage "$work/$1.png"; }
# e2e_changed <a> <b>: how many pixels differ between two crops.
e2e_changed() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | sed 's/[ .].*//'; }

# ---- Waiting without guessing: the program's widget map and idle lines ----
# With TINTORA_E2E_MAP=<file> the program rewrites <file> whenever its widget tree changed ("map
# <serial>", then "widget <id> <shown 0|1> <x> <y> <w> <h>" in screen pixels) and appends "idle <n>
# <inputs>" to <file>.idle each time it goes quiet after work, <inputs> counting the key and pointer
# messages it handled so far; <file>.frames gets "frame <microseconds> <pointer x> <pointer y>" per
# frame shown, and <file>.pointer "pointer <x> <y>" whenever the program read the pointer at another
# point than before.
e2e_map=""
e2e_mark_lines=0
e2e_mark_inputs=0
e2e_sent=0

# e2e_map_on: the programs started from now on write the map ($work/widgets.map).
e2e_map_on() {
  e2e_map="$work/widgets.map"
  rm -f "$e2e_map" "$e2e_map.idle" "$e2e_map.frames" "$e2e_map.pointer"
  export TINTORA_E2E_MAP="$e2e_map"
}

# Input sent through xdotool is noted, so that a wait after it asks for an idle line that counted
# more input: the program writes an idle line whenever it goes to sleep, and one that came before
# the input was handled says nothing about it. A pointer move counts once it has put the pointer
# somewhere else over one of the program's windows (one that lands where the pointer already is, or
# over no window, sends the program nothing).
xdotool() {
  local arg before="" rc
  for arg in "$@"; do
    case "$arg" in
      mousedown | mouseup | click | key | keydown | keyup | type) e2e_sent=1 ;;
      mousemove | mousemove_relative) before="$(e2e_pointer_place)" ;;
    esac
  done
  command xdotool "$@"
  rc=$?
  if [ -n "$before" ] && [ "$(e2e_pointer_place)" != "$before" ] && e2e_pointer_over_program; then e2e_sent=1; fi
  return "$rc"
}
# e2e_pointer_place: "x y" of the pointer on the screen.
e2e_pointer_place() { command xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^[XY]=//p' | tr '\n' ' '; }
# e2e_pointer_over_program: whether the window under the pointer belongs to a process of this test
# (the program names its windows' process; the private display shows no other windows).
e2e_pointer_over_program() {
  local under
  under="$(command xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')"
  [ -n "$under" ] && command xdotool getwindowpid "$under" >/dev/null 2>&1
}

# e2e_mark: before an action; the idle lines written so far and the input they counted.
e2e_mark_pointer=0
e2e_mark() {
  local lines=() last
  e2e_sent=0
  e2e_mark_lines=0
  e2e_mark_inputs=0
  e2e_mark_pointer=0
  mapfile -t lines 2>/dev/null <"$e2e_map.pointer" && e2e_mark_pointer=${#lines[@]}
  mapfile -t lines 2>/dev/null <"$e2e_map.idle" || return 0
  e2e_mark_lines=${#lines[@]}
  [ "$e2e_mark_lines" -gt 0 ] || return 0
  read -r -a last <<<"${lines[e2e_mark_lines - 1]}"
  e2e_mark_inputs="${last[2]:-0}"
  return 0
}

# e2e_idle_seen: whether the idle line e2e_wait_idle waits for has come. Read without a process, as
# the waits poll it often on a machine that is busy already.
e2e_idle_seen() {
  local lines=() line i
  mapfile -t lines 2>/dev/null <"$e2e_map.idle" || return 1
  for ((i = e2e_mark_lines; i < ${#lines[@]}; i++)); do
    read -r -a line <<<"${lines[i]}"
    [ "${#line[@]}" -eq 3 ] && [ "${line[0]}" = idle ] || continue
    [ "$e2e_sent" = 0 ] || [ "${line[2]}" -gt "$e2e_mark_inputs" ] && return 0
  done
  return 1
}

# e2e_nap <seconds>: a pause without a process (a read that times out on a pipe nobody writes to).
exec {e2e_nap_fd}<> <(:)
e2e_nap() { read -r -t "$1" -u "$e2e_nap_fd" _ || :; }

# e2e_wait_idle [timeout s]: after an action, waits for an idle line after the mark that counted more
# input (or any idle line after the mark when no button or key was sent); fails the test with the
# program's output when none comes in time (30 s) or the program ended.
e2e_wait_idle() {
  local deadline=$((SECONDS + ${1:-30}))
  while :; do
    e2e_idle_seen && return 0
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      echo "the program ended while a test waited for it to go idle"; cat "$work/out.log" 2>/dev/null; exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "the program did not go idle (mark at line $e2e_mark_lines, $e2e_mark_inputs inputs)"
      tail -n 3 "$e2e_map.idle" 2>/dev/null
      exit 1
    fi
    e2e_nap 0.02
  done
}

# e2e_wait_pointer <x> <y> [timeout s]: after a pointer move while a button is held (when the program
# follows the live pointer in a loop and handles no messages, so never goes idle), waits until the
# program has read the pointer at that screen point after the mark; fails the test when it did not in
# time (30 s).
e2e_wait_pointer() {
  local deadline=$((SECONDS + ${3:-30})) lines=() i
  while :; do
    mapfile -t lines 2>/dev/null <"$e2e_map.pointer"
    for ((i = e2e_mark_pointer; i < ${#lines[@]}; i++)); do
      [ "${lines[i]}" = "pointer $1 $2" ] && return 0
    done
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "the program did not read the pointer at $1,$2"; tail -n 3 "$e2e_map.pointer" 2>/dev/null; exit 1
    fi
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      echo "the program ended while a test waited for it to read the pointer"; cat "$work/out.log" 2>/dev/null; exit 1
    fi
    e2e_nap 0.02
  done
}

# e2e_widget_rect <id>[:<n>]: $wx $wy $ww $wh of the first (or n-th) shown widget with that id in the
# map, in tree order; fails the test when the map shows none.
e2e_widget_rect() {
  local line id="${1%%:*}" nth=1
  [ "$id" != "$1" ] && nth="${1#*:}"
  line="$(awk -v id="$id" -v nth="$nth" '$1 == "widget" && $2 == id && $3 == 1 && ++seen == nth { print; exit }' \
    "$e2e_map" 2>/dev/null)"
  if [ -z "$line" ]; then
    echo "widget $1 is not shown"
    cp "$e2e_map" "$work/failed-widget-$id.map" 2>/dev/null
    exit 1
  fi
  read -r _ _ _ wx wy ww wh <<<"$line"
}

# e2e_shown <id> / e2e_hidden <id>: whether the widget map shows a widget with that id.
e2e_shown() { awk -v id="$1" '$1 == "widget" && $2 == id && $3 == 1 { f = 1 } END { exit !f }' "$e2e_map" 2>/dev/null; }
e2e_hidden() { ! e2e_shown "$1"; }
# e2e_wait_map <condition...>: reads the widget map until the condition holds, for up to 30 s; 1 when
# it never did.
e2e_wait_map() { e2e_wait_state 30 "$@"; }

# e2e_move_idle <x> <y>: the pointer to a screen point; when it was elsewhere, waits until the program
# has gone idle after it handled the move (the xdotool wrapper counts the move as input).
e2e_move_idle() {
  [ "$(e2e_pointer_place)" != "$1 $2 " ] || return 0
  e2e_mark
  xdotool mousemove --sync "$1" "$2"
  e2e_wait_idle
}

# e2e_click_idle <x> <y> [button]: a click at a screen point (left by default) with the map on: the
# move, the press and the release each wait until the program has handled them, so that a program
# that reads the live button state while it is held sees it held.
e2e_click_idle() {
  e2e_move_idle "$1" "$2"
  e2e_mark
  xdotool mousedown "${3:-1}"
  e2e_wait_idle
  e2e_mark
  xdotool mouseup "${3:-1}"
  e2e_wait_idle
}

# e2e_key_idle <key...>: keys to $window (found afresh, with the focus) with the map on; waits until
# the program has handled them.
e2e_key_idle() {
  e2e_focus
  e2e_mark
  xdotool key --clearmodifiers "$@"
  e2e_wait_idle
}

# e2e_stroke_idle <x> <y>: a drag of 300 px from left to right centred on the point, in 30 moves,
# with the map on: after the press, each move waits until the stroke loop (which follows the live
# pointer) has read the pointer there, and the release until the program has handled it.
e2e_stroke_idle() {
  local step x
  e2e_move_idle $(($1 - 150)) "$2"
  e2e_mark
  xdotool mousedown 1
  for step in $(seq 1 30); do
    x=$(($1 - 150 + step * 10))
    e2e_mark
    xdotool mousemove "$x" "$2"
    e2e_wait_pointer "$x" "$2"
  done
  e2e_mark
  xdotool mouseup 1
  e2e_wait_idle
}

# e2e_frames_seen: $e2e_frames, the number of frames the program has shown so far (read without a
# process: the flows call it many times).
e2e_frames=0
e2e_frames_seen() {
  local lines=()
  mapfile -t lines <"$e2e_map.frames" 2>/dev/null
  e2e_frames=${#lines[@]}
}
# e2e_quiet: after an idle wait, waits until the program has shown no frame for 0.3 s, as a button's
# hover tween can run on past the idle line (every change the program makes to its windows is a
# frame); 1 when frames kept coming for 20 s.
e2e_quiet() {
  local deadline=$((SECONDS + 20)) last quiet=0
  e2e_frames_seen
  last=$e2e_frames
  while [ "$quiet" -lt 3 ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    e2e_nap 0.1
    e2e_frames_seen
    if [ "$e2e_frames" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; last=$e2e_frames; fi
  done
}
# e2e_still: e2e_quiet, then a screenshot ($work/screen.png); 1 when the screen kept changing.
e2e_still() {
  local rc=0
  e2e_quiet || rc=1
  e2e_shot
  return "$rc"
}

# e2e_click_widget <id>[:<n>] [dx dy]: a left click on the widget's centre, or at an offset from its
# top left; each step waits until the program has handled it.
e2e_click_widget() {
  e2e_widget_rect "$1"
  e2e_click_idle $((wx + ${2:-$((ww / 2))})) $((wy + ${3:-$((wh / 2))}))
}

# e2e_dark_run <crop>: the first dark pixel's place along a one-pixel line of the last screenshot, and
# how many dark pixels follow on from it.
e2e_dark_run() {
  convert "$work/screen.png" -crop "$1" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\): (\([0-9]*\),.*/\1 \2 \3/p' |
    awk '{ at = $1 + $2 } $3 < 160 && first == "" { first = at } $3 >= 160 && first != "" { print first, at - first; exit }'
}
# e2e_drag_idle <button>[:<key>] <x,y> <x,y>...: the button pressed at the first point, with the key
# held through the drag when one is named, and moved through the others in turn: the move to the
# first point waits until the program has handled it, each step until the program's drag loop has
# read the pointer there, and the release until the program is idle again.
e2e_drag_idle() {
  local button="${1%%:*}" key="" first="$2" point last
  [ "$button" != "$1" ] && key="${1#*:}"
  shift 2
  e2e_move_idle "${first%,*}" "${first#*,}"
  if [ -n "$key" ]; then
    e2e_focus
    xdotool keydown "$key"
  fi
  e2e_mark
  xdotool mousedown "$button"
  last="$first"
  for point in "$@"; do
    [ "$point" = "$last" ] && continue
    e2e_mark
    xdotool mousemove "${point%,*}" "${point#*,}"
    e2e_wait_pointer "${point%,*}" "${point#*,}"
    last="$point"
  done
  e2e_mark
  xdotool mouseup "$button"
  [ -n "$key" ] && xdotool keyup "$key"
  e2e_wait_idle
}

# e2e_tap_idle <x> <y> [button]: a click at a screen point (left by default) whose press and release
# go together, for a press that starts a loop of its own until the release (a menu, a control's
# pressed look, a pane's drag), which keeps the program from going idle while the button is held: the
# move waits until the program has handled it, the click until it has gone idle after it.
e2e_tap_idle() {
  e2e_move_idle "$1" "$2"
  e2e_mark
  xdotool mousedown "${3:-1}" mouseup "${3:-1}"
  e2e_wait_idle
}

# e2e_find_panel: panel_top, panel_left and panel_height of the layer panel, from the last screenshot.
# The panel is the dark block that reaches the window's right edge below the menu bar; 21 px into it,
# between the menu button and the entries, a row holds nothing but its background, and so does its
# left column.
e2e_find_panel() {
  local run
  run="$(e2e_dark_run "1x$((HEIGHT - 40))+$((X + WIDTH - 4))+$((Y + 40))")"
  [ -n "$run" ] || return 1
  panel_top=$((Y + 40 + ${run% *}))
  panel_left="$(convert "$work/screen.png" -crop "${WIDTH}x1+$X+$((panel_top + 21))" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),0: (\([0-9]*\),.*/\1 \2/p' | sort -n -r |
    awk '$2 >= 160 { print $1 + 1; exit }')"
  [ -n "$panel_left" ] || return 1
  panel_left=$((X + panel_left))
  run="$(e2e_dark_run "1x$((Y + HEIGHT - panel_top))+$((panel_left + 1))+$panel_top")"
  [ -n "$run" ] || return 1
  panel_height="${run#* }"
}

# ---- Clicks on controls that follow the held button in a loop ----
# e2e_click_held <x> <y>: a left click at a screen point on a control that, while the button is held,
# follows the live pointer in a loop and handles no messages (so the press never goes idle): after
# the press the pointer steps one pixel right and back, each step waiting until the program has read
# the pointer there, so the loop has seen the press at the point; the release waits until the program
# has handled it.
e2e_click_held() {
  e2e_move_idle "$1" "$2"
  e2e_mark
  xdotool mousedown 1
  xdotool mousemove "$(($1 + 1))" "$2"
  e2e_wait_pointer "$(($1 + 1))" "$2"
  e2e_mark
  xdotool mousemove "$1" "$2"
  e2e_wait_pointer "$1" "$2"
  e2e_mark
  xdotool mouseup 1
  e2e_wait_idle
}
