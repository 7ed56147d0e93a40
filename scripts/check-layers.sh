#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own (docs/layers.txt).
# Usage: scripts/check-layers.sh [source-root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
table=docs/layers.txt
[ -f "$table" ] || { echo "no layer table: $table" >&2; exit 2; }

# Every project include, as "source-file target-header".
includes=$(grep -rEo --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(framework|app|thumbnails)/[^"]+"' \
  framework app thumbnails | sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/ /; s/"$//')

awk -v table="$table" '
  function folder(path,    n, p) {
    n = split(path, p, "/")
    if (p[1] == "app" && p[2] == "ui" && n > 3) return p[1] "/" p[2] "/" p[3]
    return p[1] "/" p[2]
  }
  BEGIN {
    while ((getline line < table) > 0) {
      sub(/#.*/, "", line)
      n = split(line, f, " ")
      if (n == 3 && f[1] == "allow") allowed[f[2] " " f[3]] = 1
      else if (n == 2) rank[f[2]] = f[1] + 0
      else if (n != 0) { print "bad line in " table ": " line > "/dev/stderr"; bad = 1 }
    }
  }
  {
    from = folder($1); to = folder($2)
    if (from == to) next
    if (!(from in rank)) { printf "%s: folder %s is not in %s\n", $1, from, table; bad = 1; next }
    if (!(to in rank)) { printf "%s: includes %s, whose folder is not in %s\n", $1, $2, table; bad = 1; next }
    if (rank[to] < rank[from] || ((from " " to) in allowed)) { used[from " " to] = 1; next }
    printf "%s: includes %s (layer %d includes layer %d)\n", $1, $2, rank[from], rank[to]; bad = 1
  }
  END {
    for (pair in allowed) if (!(pair in used)) { printf "allowed but no longer needed: %s (remove it from %s)\n", pair, table; bad = 1 }
    if (bad) exit 1
    print "layers: every include looks down"
  }
' <<<"$includes"
