#!/usr/bin/env bash
# Installs what is missing, builds the clock and starts it on the current desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the user runs: the tests are built by scripts/run-tests.sh.
cmake --build build -j"$(nproc)" --target morphodrome_program morphodrome-face morphodrome-shelf \
  morphodrome-term morphodrome-prefs

# The clock itself says so in one line when there is no display to open.
exec build/morphodrome
