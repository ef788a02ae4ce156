#!/usr/bin/env bash
# The layer check on small trees of its own: each planted include or Qt type must fail it,
# naming the file; the includes the layers may use must pass.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

failures=0
# expect PASS|FAIL FILE TEXT: a tree holding only FILE with TEXT.
expect() {
  local want=$1 file=$2 text=$3
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$text" > "$tree/$file"
  local output status=0
  output=$("$check" "$tree" 2>&1) || status=$?
  if [ "$want" = FAIL ] && { [ $status -ne 1 ] || ! grep -qF "$file:1:" <<<"$output"; }; then
    echo "not caught: $file: $text (status $status) $output"
    failures=$((failures + 1))
  elif [ "$want" = PASS ] && [ $status -ne 0 ]; then
    echo "wrongly refused: $file: $text: $output"
    failures=$((failures + 1))
  fi
}

for folder in clock app prefs tools; do
  expect FAIL "$folder/Planted.cpp" '#include <QWidget>'
done
expect FAIL clock/engine/Planted.h '#include <QtGui/QImage>'
expect FAIL app/Planted.cpp '  #  include "QPointer"'
expect FAIL prefs/Planted.cpp '#include <X11/Xlib.h>'
expect FAIL clock/Planted.cpp '#include <xcb/xcb.h>'
expect FAIL clock/Planted.cpp '#include <ft2build.h>'
expect FAIL clock/Planted.cpp '#include FT_FREETYPE_H'
expect FAIL clock/Planted.cpp '#include <freetype/freetype.h>'
expect FAIL app/Planted.cpp '#include <fontconfig/fontconfig.h>'
expect FAIL app/Planted.cpp '#include <wayland-client.h>'
expect FAIL platform/interface/Planted.h '#include <QWidget>'
expect FAIL platform/interface/Planted.h 'class QWidget;'
expect FAIL platform/interface/Planted.h '	Qt::WindowFlags flags;'
expect FAIL platform/interface/Planted.h '#include "WindowPrivate.h"'

expect PASS clock/Fine.cpp '#include <Window.h>'
expect PASS clock/Fine.cpp '#include "Query.h"'
expect PASS prefs/Fine.cpp '#include <sys/queue.h>'
expect PASS platform/interface/PeerPrivate.h '#include <QWidget>'
expect PASS platform/interface/Window.cpp '#include <xcb/xcb.h>'
expect PASS tests/Fine.cpp '#include <QApplication>'

[ $failures -eq 0 ]
