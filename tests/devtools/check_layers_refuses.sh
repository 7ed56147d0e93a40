#!/usr/bin/env bash
# The layer check (scripts/check-layers.sh) on a copy of the source tree: the copy as it is passes,
# and each case plants one include or link the table forbids into one file and must be refused with
# the reason named; the few that plant what is allowed must still pass.
# Usage: check_layers_refuses.sh <source root>
set -u
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs"
cp "$src/docs/layers.txt" "$work/docs/"
cp -r "$src/framework" "$src/app" "$src/thumbnails" "$src/devtools" "$work/"
failed=0

# plant <expected: refused|passes> <file> <sed script> <what the output must hold> [<name>]
# Edits the file of the copy, runs the check, compares, and puts the file back.
plant() {
  local expected="$1" file="$work/$2" script="$3" text="$4" rc
  cp "$file" "$work/saved"
  sed -i -e "$script" "$file"
  cmp -s "$file" "$work/saved" && [ -n "$script" ] && { echo "FAIL: '$script' changed nothing in $2"; failed=1; }
  "$src/scripts/check-layers.sh" "$work" >"$work/out" 2>&1
  rc=$?
  if { [ "$expected" = refused ] && [ $rc -ne 1 ]; } || { [ "$expected" = passes ] && [ $rc -ne 0 ]; } ||
     ! grep -qF -- "$text" "$work/out"; then
    echo "FAIL: $2 with '$script' should be $expected (exit $rc) naming '$text'; the check said:"
    cat "$work/out"
    failed=1
  fi
  cp "$work/saved" "$file"
}
up='framework/widgets/core/CWidget.h'

# The tree as it is.
plant passes docs/layers.txt '' 'every include and every link looks down'

# Includes, in every form a project header can be written.
plant refused framework/shell/CAppWin.cpp "\$a #include \"$up\"" "CAppWin.cpp:$(($(wc -l <"$work/framework/shell/CAppWin.cpp") + 1)): includes $up (layer 4 uses layer 5)"
plant refused framework/shell/CAppWin.cpp '$a #include "../widgets/core/CWidget.h"' 'includes "../widgets/core/CWidget.h" (a project header is included from the root, without ..)'
plant refused app/ui/paper/gSizeUnits.cpp '$a #include "../panes/CTZ2Pane.h"' 'includes "../panes/CTZ2Pane.h"'
plant refused app/ui/paper/gSizeUnits.cpp '$a #include "framework/../app/ui/backdrop/CEKXBackdrop.h"' 'without ..'
plant refused framework/shell/CAppWin.cpp "\$a #include <$up>" "includes <$up> (a project header is included in quotes)"
plant refused app/ui/paper/gSizeUnits.cpp '$a #include <framework/core/gCString.h>' 'includes <framework/core/gCString.h>'
plant refused app/ui/paper/gSizeUnits.cpp '$a #include "app/ui/colour/gHLS.h"' 'includes app/ui/colour/gHLS.h (layer 12 uses layer 12)'
plant refused framework/shell/CAppWin.cpp "\$a #include \"./$up\"" "includes $up (layer 4 uses layer 5)"
plant refused framework/shell/CAppWin.cpp "\$a #include \"framework/./widgets/core/CWidget.h\"" "includes $up (layer 4 uses layer 5)"
plant refused framework/shell/CAppWin.cpp "\$a #include <./$up>" "includes <$up> (a project header is included in quotes)"
# Every header form is read, not only .h and .cpp.
for form in inl hpp; do
  printf '#include "%s"\n' "$up" >"$work/framework/shell/CAppWinExtra.$form"
  plant refused docs/layers.txt '' "CAppWinExtra.$form:1: includes $up (layer 4 uses layer 5)"
  rm "$work/framework/shell/CAppWinExtra.$form"
done
plant passes framework/platform/Clipboard.cpp '$a #include <vector>\n#include <X11/Xlib.h>\n#include <SDL2/SDL.h>' 'looks down'

# thumbnails/ stands apart: it uses framework/ alone, and only its own folders use it.
plant refused framework/widgets/core/CBackdrop.cpp '$a #include "thumbnails/preview/gPreviewChunk.h"' 'includes thumbnails/preview/gPreviewChunk.h (thumbnails/ stands apart: nothing outside it uses it)'
plant refused app/startup/CEKXApp.cpp '$a #include "thumbnails/preview/gPreviewChunk.h"' 'thumbnails/ stands apart'
plant refused devtools/ResDump.cpp '$a #include "thumbnails/preview/gPreviewChunk.h"' 'thumbnails/ stands apart'
plant refused thumbnails/preview/gPreviewChunk.cpp '$a #include "app/paint/CCanvasInfo.h"' 'includes app/paint/CCanvasInfo.h (thumbnails/ uses only framework/)'
plant refused thumbnails/host/gThumbnailHost.cpp '$a #include "thumbnails/tzthumb/CTZThumbExtractor.h"' 'layer 2 uses layer 2'
plant refused app/startup/CEKXApp.cpp '$a #include "devtools/ResDump.h"' 'devtools/ stands apart'

# Links: a library's DEPS and target_link_libraries, on one line or several.
plant refused app/ui/stencils/CMakeLists.txt 's/DEPS tz_ui_panes/DEPS tz_ui_colour tz_ui_panes/' 'tz_ui_stencils: links tz_ui_colour of app/ui/colour (layer 12 uses layer 12)'
plant refused framework/imaging/CMakeLists.txt 's/DEPS tz_core/DEPS tz_shell tz_core/' 'tz_imaging: links tz_shell of framework/shell (layer 3 uses layer 4)'
plant refused app/canvas/CMakeLists.txt 's/ DEPS tz_tools/\n  DEPS tz_tools\n  tz_document/' 'tz_canvas: links tz_document'
plant refused framework/widgets/CMakeLists.txt '$a target_link_libraries(tz_widgets PRIVATE\n  tz_paint)' 'tz_widgets: links tz_paint of app/paint (layer 5 uses layer 6)'
plant refused framework/widgets/CMakeLists.txt '$a target_link_libraries(tz_widgets PRIVATE tz_thumbnails_preview)' 'links tz_thumbnails_preview of thumbnails/preview (thumbnails/ stands apart'
plant refused thumbnails/com/CMakeLists.txt 's/DEPS tz_imaging/DEPS tz_paint tz_imaging/' 'tz_thumbnails_com: links tz_paint of app/paint (thumbnails/ uses only framework/)'
plant refused app/startup/CMakeLists.txt 's/tz_startup PUBLIC/& tz_devtools/' 'tz_startup: links tz_devtools of devtools (devtools/ stands apart'
# CMake reads command names in any case, and a library inside a generator expression is linked.
plant refused framework/widgets/CMakeLists.txt '$a TARGET_LINK_LIBRARIES(tz_widgets PRIVATE tz_paint)' 'tz_widgets: links tz_paint of app/paint (layer 5 uses layer 6)'
plant refused framework/widgets/CMakeLists.txt '$a target_link_libraries(tz_widgets PRIVATE $<BUILD_INTERFACE:tz_paint>)' 'tz_widgets: links tz_paint of app/paint (layer 5 uses layer 6)'
plant refused framework/widgets/CMakeLists.txt '$a target_link_libraries(tz_widgets PRIVATE $<$<CONFIG:Debug>:tz_core,tz_paint>)' 'tz_widgets: links tz_paint of app/paint (layer 5 uses layer 6)'
# The same forms in the DEPS and PUBLIC_LIBS of a library, the call every folder here makes.
plant refused framework/imaging/CMakeLists.txt 's/DEPS tz_core/DEPS $<BUILD_INTERFACE:tz_shell> tz_core/' 'tz_imaging: links tz_shell of framework/shell (layer 3 uses layer 4)'
plant refused framework/imaging/CMakeLists.txt 's/DEPS tz_core/DEPS tz_core $<$<CONFIG:Debug>:tz_core,tz_shell>/' 'tz_imaging: links tz_shell of framework/shell (layer 3 uses layer 4)'
plant refused framework/imaging/CMakeLists.txt 's/DEPS tz_core/DEPS tz_core PUBLIC_LIBS $<BUILD_INTERFACE:tz_shell>/' 'tz_imaging: links tz_shell of framework/shell (layer 3 uses layer 4)'
plant passes framework/imaging/CMakeLists.txt 's/DEPS tz_core/DEPS $<BUILD_INTERFACE:tz_core>/' 'looks down'
plant passes framework/widgets/CMakeLists.txt '$a target_link_libraries(tz_widgets PRIVATE Threads::Threads PkgConfig::FREETYPE)' 'looks down'
plant passes framework/widgets/CMakeLists.txt '$a target_link_libraries(tz_widgets PRIVATE $<BUILD_INTERFACE:tz_core>)' 'looks down'

# The table: an exception nothing needs any longer.
plant refused docs/layers.txt '$a allow app/canvas app/paint' 'allowed but no longer needed: app/canvas app/paint'

[ $failed -eq 0 ] && echo "the layer check refuses every planted use and passes the tree"
exit $failed
