#!/usr/bin/env bash
# Idle CPU of the program (target: under 2 %): started on a private X server with a new painting, left
# alone once it has gone idle, its user and system time over 10 s from /proc/<pid>/stat.
# Usage: idle_cpu.sh <path to tintora> [seconds]
set -u
program="$1"
seconds="${2:-10}"
. "$(dirname "$0")/../../tests/e2e/xvfb_session.sh"
e2e_start
e2e_map_on
e2e_mark
"$program" >"$work/out.log" 2>&1 &
app_pid=$!
e2e_find_window '^Tintora( - .*)?$' 600
e2e_wait_idle 120
# Fields 14 and 15 of the stat line (after the name in parentheses): user and system clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$app_pid/stat" | awk '{ print $12 + $13 }'; }
before="$(cpu_ticks)"
sleep "$seconds"
after="$(cpu_ticks)"
hz="$(getconf CLK_TCK)"
awk -v a="$before" -v b="$after" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU over %d s: %.2f %% of one core (target < 2 %%)\n", s, (b - a) / hz / s * 100 }'
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
exit 0
