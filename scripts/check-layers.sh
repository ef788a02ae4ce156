#!/usr/bin/env bash
# Checks the layers the build rests on: the clock, the application, the preferences store,
# the shared settings, the tools and the icon's generator (data/) talk only to the platform's
# BeOS-named kits, so none of their code includes a toolkit or window-system header; the
# shared settings, which programs without a display use, include nothing of the kits that
# need one (app, interface, graphics) nor of the programs (app/, clock/, tools/); and the
# platform's public headers (all but *Private.h) neither include one nor name a Qt type. The
# headers are named one by one: X11's, xcb's and fontconfig's sit on the compiler's default
# path, where linking Qt privately cannot hide them.
# Usage: check-layers.sh [SOURCE_DIR]; exits 1 and lists every offending line.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# Qt's class headers and module folders, X11, xcb, FreeType (also by its macros), fontconfig,
# and Wayland's client headers.
toolkit_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"](Q[A-Za-z0-9_]*([>"/])|X11/|xcb/|ft2build\.h|freetype/|fontconfig/|wayland-)|FT_[A-Z_]+)'
# A Qt class or namespace named in code.
qt_type='(^|[^A-Za-z0-9_])(Q[A-Z][a-z][A-Za-z0-9_]*|Qt::)'
private_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][A-Za-z0-9_/]*Private\.h[>"]'

found=0
report() {
  # grep's own output: file:line:text.
  if [ -n "$2" ]; then
    # shellcheck disable=SC2001  # prefixes each line of the text
    echo "$2" | sed "s/^/layer check: $1: /" >&2
    found=1
  fi
}

sources=()
for folder in clock app prefs settings tools data; do
  [ -d "$folder" ] || continue
  while IFS= read -r -d '' file; do
    sources+=("$file")
  done < <(find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' \
    -o -name '*.cc' -o -name '*.cpp' \) -print0)
done
if [ ${#sources[@]} -gt 0 ]; then
  report "toolkit header outside the platform" \
    "$(grep -nHE "$toolkit_include" "${sources[@]}" || true)"
fi

# Header names of the display's kits and of the programs, as the settings would include them.
display_headers=()
for folder in platform/app platform/interface platform/graphics app clock tools; do
  [ -d "$folder" ] || continue
  while IFS= read -r -d '' file; do
    display_headers+=("$(basename "$file")")
  done < <(find "$folder" -type f -name '*.h' -print0)
done
if [ -d settings ] && [ ${#display_headers[@]} -gt 0 ]; then
  names=$(printf '%s\n' "${display_headers[@]}" | sort -u | sed 's/\./\\./g' | paste -sd '|')
  report "settings include a header of the display's kits or of a program" \
    "$(grep -rnHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]([^>\"]*/)?($names)[>\"]" \
      settings || true)"
fi

headers=()
if [ -d platform ]; then
  while IFS= read -r -d '' file; do
    headers+=("$file")
  done < <(find platform -type f -name '*.h' ! -name '*Private.h' -print0)
fi
if [ ${#headers[@]} -gt 0 ]; then
  report "toolkit header in a public platform header" \
    "$(grep -nHE "$toolkit_include" "${headers[@]}" || true)"
  report "private header in a public platform header" \
    "$(grep -nHE "$private_include" "${headers[@]}" || true)"
  report "Qt type in a public platform header" \
    "$(grep -nHE "$qt_type" "${headers[@]}" || true)"
fi
exit $found
