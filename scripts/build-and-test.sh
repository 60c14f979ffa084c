#!/usr/bin/env bash
# Builds every target and runs every test. Exits non-zero when a build step or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${OVIK_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
