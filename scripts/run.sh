#!/usr/bin/env bash
# Installs what is needed, builds Ovik and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir="${OVIK_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"

if [ -x "$build_dir/morva-ovik-gui/ovik" ]; then
  exec "$build_dir/morva-ovik-gui/ovik"
fi
echo "Ovik's libraries and tests are built in $build_dir; the window does not exist yet, so there is nothing to start."
