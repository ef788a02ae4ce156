#!/usr/bin/env bash
# The engine's programs stand alone: each binary given needs no toolkit or window-system
# library, nor the program image, and holds (or calls) nothing of the view, the windows, the
# options window or the preferences store. With --with-store first, the binaries after it
# may use the store (the terminal clock shares the desktop clock's settings) but nothing
# else. Exits 1 and names what it found.
#   links-alone.sh [--with-store] BINARY...
set -euo pipefail
refused='^(OptionsWindow|MorphodromeView|BWindow|BView|BApplication)::|^PREF[A-Z][A-Za-z]*$'
if [ "${1:-}" = "--with-store" ]; then
  refused='^(OptionsWindow|MorphodromeView|BWindow|BView|BApplication)::'
  shift
fi
status=0
for binary in "$@"; do
  libraries=$(readelf -d "$binary" | grep NEEDED \
    | grep -oE 'lib(Qt|X11|xcb|wayland|morphodrome\.)[^]]*' || true)
  if [ -n "$libraries" ]; then
    echo "$binary needs ${libraries//$'\n'/ }" >&2
    status=1
  fi
  # Symbol names, defined or not, without nm's address and kind.
  symbols=$(nm -C "$binary" | sed -E 's/^[[:xdigit:] ]* [A-Za-z] //' \
    | grep -E "$refused" \
    | sort -u | head -5 || true)
  if [ -n "$symbols" ]; then
    echo "$binary holds or calls: ${symbols//$'\n'/ }" >&2
    status=1
  fi
done
exit $status
