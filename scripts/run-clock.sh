#!/usr/bin/env bash
# Builds the programs and starts the clock on the current desktop, installing first only
# what building and running them needs.
set -euo pipefail
cd "$(dirname "$0")/.."

# Said before anything is installed or built. A platform named in QT_QPA_PLATFORM is left
# to the clock, which says whether it can show there.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): start the clock from a" \
    "desktop session, or see morphodrome-term in the README for a terminal." >&2
  exit 1
fi
scripts/install-deps.sh build

# A build directory made here leaves out the tests and benchmarks, whose packages only
# scripts/run-tests.sh installs; one made by it keeps them.
options=()
[ -f build/CMakeCache.txt ] || options=(-DMORPHODROME_TESTS=OFF -DMORPHODROME_BENCH=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
# Only what the user runs.
cmake --build build -j"$(nproc)" --target morphodrome_program morphodrome-face morphodrome-shelf \
  morphodrome-term morphodrome-prefs

exec build/morphodrome
