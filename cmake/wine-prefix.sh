#!/usr/bin/env bash
# Makes or removes the throw-away Wine prefix that the Windows tests run in (the CTest fixture of
# cmake/OvikWindows.cmake).
#   wine-prefix.sh make PREFIX     removes any old prefix and makes a new one
#   wine-prefix.sh remove PREFIX   ends its Wine server and removes it
set -euo pipefail

action="$1"
export WINEPREFIX="$2" WINEDEBUG=-all

# A server still running for this prefix (from an earlier run) would keep serving the old one.
stop_server() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true  # fails when no server runs, which is what we want
  fi
}

case "$action" in
  make)
    stop_server
    rm -rf "$WINEPREFIX"
    # Without Mono and Gecko, which the tests do not need and Wine would offer to download.
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init
    ;;
  remove)
    stop_server
    rm -rf "$WINEPREFIX"
    ;;
  *)
    echo "usage: wine-prefix.sh make|remove PREFIX" >&2
    exit 2
    ;;
esac
