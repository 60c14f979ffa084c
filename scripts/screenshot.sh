#!/usr/bin/env bash
# Starts Ovik's window under Xvfb, optionally adds folders as one job, and saves a PNG of the
# window's web view. The project memory is a throw-away one, so no real project is touched.
# usage: scripts/screenshot.sh [OUTPUT.png] [FOLDER...]
#        scripts/screenshot.sh --demo [OUTPUT.png]
# --demo copies the controller's MXF fixtures into throw-away folders and shows a processed card
# (A001, renamed in place), and a selected ready job (A002) whose two copies of one picture file
# are planned to the same name: naming conflicts.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${OVIK_BUILD_DIR:-build}"
demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi
output="${1:-$build_dir/ovik-window.png}"
shift || true
tool="$build_dir/morva-ovik-gui/ovik_snapshot"
if [ ! -x "$tool" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build_dir" --target ovik_snapshot --parallel 4
fi

memory="$(mktemp -d)"
trap 'rm -rf "$memory"' EXIT
if [ "$demo" = 1 ]; then
  fixtures=morva-ovik-gui/tests/fixtures/mxf
  mkdir -p "$memory/media/A001" "$memory/media/A002"
  cp "$fixtures"/SHOW_CAMA_230415_1010.*.mxf "$fixtures"/NIGHT-C01-230415.*.mxf "$memory/media/A001/"
  cp "$fixtures"/SHOW_CAMA_230415_1010.*.mxf "$fixtures"/SHOW_CAMB_230415_1111.*.mxf "$memory/media/A002/"
  cp "$fixtures/SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf" "$memory/media/A002/SHOW_CAMA_230415_1010.V01.0B1C2D99.mxf"
  set -- --process "$memory/media/A001" "$memory/media/A002"
fi
OVIK_MEMORY_DB="$memory/memory.db" NO_AT_BRIDGE=1 \
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$tool" "$output" "$@"
