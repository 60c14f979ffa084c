#!/usr/bin/env bash
# Installs what is needed, builds Ovik and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir="${OVIK_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the program needs: the tests and benchmarks are built by scripts/build-and-test.sh.
cmake --build "$build_dir" --target ovik --parallel "$(nproc)"

program="$build_dir/morva-ovik-gui/ovik"
if [ ! -x "$program" ]; then
  echo "run: the build made no $program" >&2
  exit 1
fi
exec "$program"
