#!/usr/bin/env bash
# Fetches the fonts that the program embeds from the npm registry into third_party/fonts/ (never
# committed). Each package is pinned by version and by the SHA-256 of its tarball; a tarball whose
# hash differs is refused before anything of it is unpacked. Only the font files and the licence
# texts are kept. Safe to run again: a package already in place with the pinned hash is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

fonts_dir="${OVIK_FONTS_DIR:-third_party/fonts}"

# name | version | tarball SHA-256 | folder under $fonts_dir | files to keep (paths in the package)
packages=(
  "@fontsource-variable/outfit|5.3.0|06ab798b993eda0cfe3c8adf31030be5da4ccaaca3e226d93ab291c4a96e5957|outfit|files/outfit-latin-wght-normal.woff2 files/outfit-latin-ext-wght-normal.woff2 LICENSE"
  "material-icons|1.13.14|31196d01fc9f0615eb35bd0c51a40a2248351268432c5939fe8a2ebee21aa599|material-icons|iconfont/material-icons-outlined.woff2 LICENSE"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for entry in "${packages[@]}"; do
  IFS='|' read -r name version sha256 folder files <<<"$entry"
  target="$fonts_dir/$folder"
  stamp="$target/.tarball-sha256"
  in_place=yes
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sha256" ] || in_place=no
  for f in $files; do [ -f "$target/$(basename "$f")" ] || in_place=no; done
  if [ "$in_place" = yes ]; then
    echo "fetch-fonts: $name@$version is in place"
    continue
  fi

  echo "fetch-fonts: fetching $name@$version"
  # npm pack only downloads the tarball; --ignore-scripts makes sure nothing of it ever runs.
  tarball="$(cd "$work" && npm pack --ignore-scripts --silent "$name@$version" | tail -n 1)"
  actual="$(sha256sum "$work/$tarball" | cut -d' ' -f1)"
  if [ "$actual" != "$sha256" ]; then
    echo "fetch-fonts: $name@$version has SHA-256 $actual, expected $sha256; refusing it" >&2
    exit 1
  fi

  unpacked="$work/$folder"
  mkdir -p "$unpacked"
  members=()
  for f in $files; do members+=("package/$f"); done
  tar -xzf "$work/$tarball" -C "$unpacked" --no-same-owner --no-same-permissions "${members[@]}"

  rm -rf "$target"
  mkdir -p "$target"
  for f in $files; do cp "$unpacked/package/$f" "$target/$(basename "$f")"; done
  echo "$sha256" >"$stamp"
done
echo "fetch-fonts: fonts are in $fonts_dir"
