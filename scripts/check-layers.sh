#!/usr/bin/env bash
# Fails when a source file includes, or a library links, a folder it may not use (docs/layers.txt):
# a folder above its own or beside it, or a tree that stands apart. Project headers are included
# from the repository root in quotes ("framework/core/gCString.h"); an include that climbs with ..
# or names a project header in angle brackets fails whatever it reaches, since the check could not
# tell where it lands.
# Usage: scripts/check-layers.sh [source-root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
table=docs/layers.txt
[ -f "$table" ] || { echo "no layer table: $table" >&2; exit 2; }
checked=(framework app thumbnails devtools)

# The folders at the root: an include whose first name is one of them is a project include.
trees=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f ')

# Every include, as "I file:line q|a header" (q: in quotes, a: in angle brackets).
# Every C and C++ source and header form counts: an .inl or .hpp includes like any other header.
sources=(--include='*.h' --include='*.hh' --include='*.hpp' --include='*.hxx' --include='*.inl' --include='*.ipp'
  --include='*.tcc' --include='*.c' --include='*.cc' --include='*.cpp' --include='*.cxx')
includes=$(grep -rnE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${checked[@]}" |
  sed -nE 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/I \1 q \2/p
            s/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/I \1 a \2/p')

# Every library and program the CMake files make, as "D target folder file:line", and every link,
# as "L target library file:line": the DEPS and PUBLIC_LIBS of tintora_library (cmake/Tintora.cmake)
# and the libraries of target_link_libraries. A call may run over several lines; comments are dropped.
# Command names are matched in any case, as CMake reads them, and a library named inside a
# generator expression ($<BUILD_INTERFACE:tz_x>, $<$<CONFIG:Debug>:tz_x>) counts as linked.
links=$(find "${checked[@]}" -name CMakeLists.txt -print0 | sort -z | xargs -0 awk '
  # Prints the libraries one word of a call links: a name, a list (a;b), or a generator
  # expression ($<...:a,b>), which names its libraries after the last colon.
  function linked(target, lib, at,    nl, j, libs) {
    if (lib ~ /^\$</) { sub(/^.*:/, "", lib); gsub(/>/, "", lib) }
    nl = split(lib, libs, /[,;]/)
    for (j = 1; j <= nl; j++) if (libs[j] != "") print "L", target, libs[j], at
  }
  FNR == 1 { call = ""; depth = 0; dir = FILENAME; sub(/\/?[^\/]*$/, "", dir) }
  {
    line = $0
    sub(/[[:space:]]#.*$|^#.*$/, "", line)
    if (call == "" && tolower(line) ~ /^[[:space:]]*(tintora_library|target_link_libraries|add_library|add_executable)[[:space:]]*\(/) {
      call = ""; depth = 0; at = FILENAME ":" FNR
    } else if (call == "") next
    call = call " " line
    depth += gsub(/\(/, "(", line) - gsub(/\)/, ")", line)
    if (depth > 0) next
    name = tolower(call); sub(/\(.*/, "", name); gsub(/[[:space:]]/, "", name)
    args = call; sub(/^[^(]*\(/, "", args); sub(/\)[[:space:]]*$/, "", args)
    n = split(args, a, /[[:space:]]+/); k = 0
    for (i = 1; i <= n; i++) if (a[i] != "") w[++k] = a[i]
    call = ""
    if (name == "tintora_library") {
      target = ""; deps = 0
      for (i = 1; i <= k; i++) {
        if (w[i] ~ /^(NAME|DEPS|PUBLIC_LIBS|EXCLUDE|NO_TEXT_IDS)$/) { deps = (w[i] ~ /^(DEPS|PUBLIC_LIBS)$/); if (w[i] == "NAME") target = w[++i]; continue }
        if (deps) dep[++ndeps] = w[i]
      }
      print "D", target, dir, at
      for (i = 1; i <= ndeps; i++) linked(target, dep[i], at)
      ndeps = 0
    } else if (w[1] !~ /^\$/) {
      if (name != "target_link_libraries") {
        # A target lives where its first source file lives (tools/ThingMain.cpp: in tools/).
        home = dir
        for (i = 2; i <= k; i++) if (w[i] !~ /^(STATIC|SHARED|MODULE|OBJECT|INTERFACE|EXCLUDE_FROM_ALL)$/) break
        if (i <= k && w[i] !~ /^\$/ && w[i] ~ /\//) { home = dir "/" w[i]; sub(/\/[^\/]*$/, "", home) }
        print "D", w[1], home, at; next
      }
      for (i = 2; i <= k; i++) {
        if (w[i] ~ /^(PUBLIC|PRIVATE|INTERFACE|LINK_PUBLIC|LINK_PRIVATE|LINK_INTERFACE_LIBRARIES)$/) continue
        linked(w[1], w[i], at)
      }
    }
  }')

awk -v table="$table" -v trees="$trees" '
  # The folder of a path: the longest folder of the table that holds it, "" when none does.
  function folder(path,    dir, f, best) {
    dir = path; sub(/\/[^\/]*$/, "", dir)
    if (dir in folderOf) return folderOf[dir]
    best = ""
    for (f in rank) if ((dir == f || index(dir, f "/") == 1) && length(f) > length(best)) best = f
    return folderOf[dir] = best
  }
  function tree(f) { sub(/\/.*/, "", f); return f }
  function ladder(f) { return (tree(f) in apart) ? tree(f) : "" }
  # Why the folder from may not use the folder to; "" when it may.
  function refusal(from, to,    lf, lt, why) {
    if (from == to) return ""
    lf = ladder(from); lt = ladder(to)
    if (lf == lt) why = rank[to] < rank[from] ? "" : sprintf("layer %d uses layer %d", rank[from], rank[to])
    else if (lf != "" && ((lf " " tree(to)) in over)) why = ""
    else if (lt != "") why = sprintf("%s/ stands apart: nothing outside it uses it", lt)
    else why = sprintf("%s/ uses only %s", lf, apart[lf])
    if (why != "" && ((from " " to) in allowed)) { used[from " " to] = 1; why = "" }
    return why
  }
  # Reports a use of the path target by the folder from (what: "includes" or "links").
  function check(at, what, from, target, to, label,    why) {
    if (from == "") { printf "%s: its folder is not in %s\n", at, table; bad = 1; return }
    if (to == "") { printf "%s: %s %s, whose folder is not in %s\n", at, what, label, table; bad = 1; return }
    why = refusal(from, to)
    if (why != "") { printf "%s: %s %s (%s)\n", at, what, label, why; bad = 1 }
  }
  BEGIN {
    split(trees, t, " "); for (i in t) project[t[i]] = 1
    while ((getline line < table) > 0) {
      sub(/#.*/, "", line)
      n = split(line, f, " ")
      if (n == 3 && f[1] == "allow") allowed[f[2] " " f[3]] = 1
      else if (n >= 4 && f[1] == "apart" && f[3] == "over") {
        apart[f[2]] = ""
        for (i = 4; i <= n; i++) { over[f[2] " " f[i]] = 1; apart[f[2]] = apart[f[2]] (i > 4 ? " and " : "") f[i] "/" }
      }
      else if (n == 2 && f[1] ~ /^[0-9]+$/) rank[f[2]] = f[1] + 0
      else if (n != 0) { print "bad line in " table ": " line > "/dev/stderr"; bad = 1 }
    }
  }
  $1 == "D" { home[$2] = $3; defined[$2] = $4; next }
  $1 == "L" { linkFrom[++nlinks] = $2; linkTo[nlinks] = $3; linkAt[nlinks] = $4; next }
  $1 == "I" {
    at = $2; form = $3; header = $4; first = header; sub(/\/.*/, "", first)
    if (form == "q" && header ~ /(^|\/)\.\.(\/|$)/) {
      printf "%s: includes \"%s\" (a project header is included from the root, without ..)\n", at, header; bad = 1; next
    }
    # "./framework/..." names a project header as surely as "framework/...": read it without the dots.
    while (header ~ /^\.\//) sub(/^\.\//, "", header)
    while (header ~ /\/\.\//) sub(/\/\.\//, "/", header)
    first = header; sub(/\/.*/, "", first)
    if (!(first in project) || header !~ /\//) next
    if (form == "a") { printf "%s: includes <%s> (a project header is included in quotes)\n", at, header; bad = 1; next }
    file = at; sub(/:[0-9]+$/, "", file)
    check(at, "includes", folder(file), header, folder(header), header)
  }
  END {
    # Only libraries the project makes are checked; system and package libraries are not in the table.
    for (i = 1; i <= nlinks; i++) {
      from = linkFrom[i]; to = linkTo[i]
      if (!(to in home)) continue
      if (!(from in home)) { printf "%s: %s links %s, but no checked folder makes %s\n", linkAt[i], from, to, from; bad = 1; continue }
      check(linkAt[i] ": " from, "links", folder(home[from] "/x"), to, folder(home[to] "/x"), to " of " home[to])
    }
    for (pair in allowed) if (!(pair in used)) { printf "allowed but no longer needed: %s (remove it from %s)\n", pair, table; bad = 1 }
    if (bad) exit 1
    print "layers: every include and every link looks down"
  }
' <<<"$links
$includes"
