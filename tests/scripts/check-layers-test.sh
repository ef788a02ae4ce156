#!/usr/bin/env bash
# The layer check on small trees of its own: each planted include or Qt type must fail it,
# naming the file; the includes the layers may use must pass.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

failures=0
# expect PASS|FAIL FILE TEXT [HEADER...]: a tree holding only FILE with TEXT, and empty
# headers at the paths given.
expect() {
  local want=$1 file=$2 text=$3
  shift 3
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$text" > "$tree/$file"
  local header
  for header in "$@"; do
    mkdir -p "$tree/$(dirname "$header")"
    : > "$tree/$header"
  done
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

for folder in clock app prefs settings tools; do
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

# The settings stand on the store and the display-less kits alone.
expect FAIL settings/Planted.cpp '#include <Window.h>' platform/interface/Window.h
expect FAIL settings/Planted.h '  #include "Application.h"' platform/app/Application.h
expect FAIL settings/Planted.cpp '#include <Bitmap.h>' platform/graphics/Bitmap.h
expect FAIL settings/Planted.cpp '#include "MorphodromeView.h"' clock/MorphodromeView.h
expect FAIL settings/Planted.cpp '#include "AppGlobals.h"' app/AppGlobals.h
expect FAIL settings/Planted.cpp '#include "StoreSession.h"' tools/prefs/StoreSession.h

expect PASS clock/Fine.cpp '#include <Window.h>'
expect PASS settings/Fine.cpp '#include <Message.h>' platform/support/Message.h \
  platform/interface/Window.h
expect PASS settings/Fine.cpp '#include <libprefs.h>' prefs/libprefs.h app/AppGlobals.h
expect PASS app/Fine.cpp '#include "AppGlobals.h"' app/AppGlobals.h
expect PASS clock/Fine.cpp '#include "Query.h"'
expect PASS prefs/Fine.cpp '#include <sys/queue.h>'
expect PASS platform/interface/PeerPrivate.h '#include <QWidget>'
expect PASS platform/interface/Window.cpp '#include <xcb/xcb.h>'
expect PASS tests/Fine.cpp '#include <QApplication>'

[ $failures -eq 0 ]
