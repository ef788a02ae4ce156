#!/usr/bin/env bash
# Remakes the README's picture: six frames of the second from 09:59:59 to 10:00:00 as the
# face tool renders them, three to a row.
#   scripts/make-readme-picture.sh [BUILD_DIR]      (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target morphodrome-face >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for frame in 0 2 4 6 8 10; do
  TZ=UTC "$build/morphodrome-face" --time 09:59:59 --frame "$frame" \
    "$tmp/$(printf %02d "$frame").png"
done
montage "$tmp"/*.png -tile 3x2 -geometry +4+4 -background '#777777' \
  -define png:exclude-chunks=date,time data/readme/second.png
