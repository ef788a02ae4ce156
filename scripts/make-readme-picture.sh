#!/usr/bin/env bash
# Remakes the README's pictures: six frames of the second from 09:59:59 to 10:00:00 as the
# face tool renders them, three to a row; the icon at every size the build installs, side
# by side, on a light and on a dark panel; and the desktop over a wallpaper with two clocks
# on it, on a private X server (desktop-picture.sh).
#   scripts/make-readme-picture.sh [BUILD_DIR]      (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target morphodrome-face icons morphodrome morphodrome-shelf \
  morphodrome-prefs >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for frame in 0 2 4 6 8 10; do
  TZ=UTC "$build/morphodrome-face" --time 09:59:59 --frame "$frame" \
    "$tmp/$(printf %02d "$frame").png"
done
montage "$tmp"/*.png -tile 3x2 -geometry +4+4 -background '#777777' \
  -define png:exclude-chunks=date,time data/readme/second.png

themed=$build/data/icon/hicolor
sizes=$(cd "$themed" && printf '%s\n' * | sed -n 's/^\([0-9]*\)x[0-9]*$/\1/p' | sort -n)
panel() {
  local colour=$1 row=()
  for size in $sizes; do
    row+=('(' "$themed/${size}x$size/apps/com.korvane.Morphodrome.png" -background "$colour"
      -flatten -bordercolor "$colour" -border 10 ')')
  done
  convert -background "$colour" "${row[@]}" -gravity south +append "$2"
}
panel '#e8e8e8' "$tmp/light.png"
panel '#2e2e2e' "$tmp/dark.png"
convert "$tmp/light.png" "$tmp/dark.png" -append +repage -define png:exclude-chunks=date,time \
  data/readme/icon.png

tests/e2e/with-x-session.sh scripts/desktop-picture.sh "$build" data/readme/desktop.png
