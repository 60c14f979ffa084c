#!/usr/bin/env bash
# Starts Ovik's window under Xvfb, optionally adds folders as one job, and saves a PNG of the
# window's web view. The project memory is a throw-away one, so no real project is touched.
# usage: scripts/screenshot.sh [OUTPUT.png] [FOLDER...]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${OVIK_BUILD_DIR:-build}"
output="${1:-$build_dir/ovik-window.png}"
shift || true
tool="$build_dir/morva-ovik-gui/ovik_snapshot"
if [ ! -x "$tool" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build_dir" --target ovik_snapshot --parallel 4
fi

memory="$(mktemp -d)"
trap 'rm -rf "$memory"' EXIT
OVIK_MEMORY_DB="$memory/memory.db" NO_AT_BRIDGE=1 \
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$tool" "$output" "$@"
