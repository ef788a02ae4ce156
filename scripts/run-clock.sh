#!/usr/bin/env bash
# Installs what is missing, builds the clock and starts it on the current desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

if [ ! -x build/morphodrome ]; then
  echo "The clock itself is not built yet in this version; the build and the tests are."
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set): the clock needs a desktop. build/morphodrome-face renders the face to a PNG without one."
  exit 1
fi
exec build/morphodrome
