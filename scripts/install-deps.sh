#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Ovik need, then fetches the
# fonts the program embeds (scripts/fetch-fonts.sh).
# Safe to run again: apt-get skips what is already installed, and fonts in place are kept.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libpugixml-dev libpcre2-dev nlohmann-json3-dev libfmt-dev libsqlite3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libxtst-dev
  xvfb xauth
  # The interface's fallback fonts: DejaVu for text, Noto Color Emoji for symbols such as the bin.
  fonts-dejavu-core fonts-noto-color-emoji
  libcurl4-openssl-dev libsodium-dev
  python3 openssl minisign
  # The Windows build of the installer's start: mingw-w64, GoogleTest's sources to build with it,
  # and Wine to run its tests.
  g++-mingw-w64-x86-64-posix googletest wine wine64
)

# npm fetches the fonts. A machine whose Node.js comes from elsewhere already has it; Debian's own
# package would clash with that one, so it is asked for only when the command is absent.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is installed"
else
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/fetch-fonts.sh"
