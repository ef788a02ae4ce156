#!/usr/bin/env bash
# The engine's programs stand alone: each binary given needs no toolkit or window-system
# library and holds (or calls) nothing of the view, the windows, the options window or the
# preferences store. Exits 1 and names what it found.
set -euo pipefail
status=0
for binary in "$@"; do
  libraries=$(readelf -d "$binary" | grep NEEDED | grep -oE 'lib(Qt|X11|xcb|wayland)[^]]*' \
    || true)
  if [ -n "$libraries" ]; then
    echo "$binary needs $(echo $libraries)" >&2
    status=1
  fi
  # Symbol names, defined or not, without nm's address and kind.
  symbols=$(nm -C "$binary" | sed -E 's/^[[:xdigit:] ]* [A-Za-z] //' \
    | grep -E '^(OptionsWindow|MorphodromeView|BWindow|BView|BApplication)::|^PREF[A-Z][A-Za-z]*$' \
    | sort -u | head -5 || true)
  if [ -n "$symbols" ]; then
    echo "$binary holds or calls: $(echo $symbols)" >&2
    status=1
  fi
done
exit $status
