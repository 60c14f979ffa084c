#!/usr/bin/env bash
# Builds every target and runs every test, of the Linux build and of the Windows build (under
# Wine). Exits non-zero when a build step or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${OVIK_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"

# The Windows build (the updater's installer start) and its tests, run under Wine.
windows_build_dir="${OVIK_WINDOWS_BUILD_DIR:-build-windows}"
cmake -S . -B "$windows_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake"
cmake --build "$windows_build_dir" --parallel "$(nproc)"
ctest --test-dir "$windows_build_dir" --output-on-failure --parallel "$(nproc)"
