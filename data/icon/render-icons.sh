#!/usr/bin/env bash
# Draws the icon into DIR as the hicolor theme lays it out: the scalable drawing, and each
# size given rendered from it, or up to 32 pixels from a drawing of that size on whole
# pixels. rsvg-convert writes no time or text chunk, so the images are the same each run.
#   render-icons.sh GENERATOR RSVG_CONVERT DIR SIZE...
set -euo pipefail
generator=$1 rsvg=$2 dir=$3
shift 3
icon=com.korvane.Morphodrome
scalable=$dir/scalable/apps/$icon.svg
mkdir -p "$dir/scalable/apps"
"$generator" "$scalable"
drawings=$(mktemp -d)
trap 'rm -rf "$drawings"' EXIT
for size in "$@"; do
  drawing=$scalable
  if [ "$size" -le 32 ]; then
    drawing=$drawings/$size.svg
    "$generator" --pixels "$size" "$drawing"
  fi
  mkdir -p "$dir/${size}x$size/apps"
  "$rsvg" -w "$size" -h "$size" -o "$dir/${size}x$size/apps/$icon.png" "$drawing"
done
