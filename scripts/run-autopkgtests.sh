#!/usr/bin/env bash
# Runs the source package's autopkgtests (debian/tests) with autopkgtest's null runner
# against the binary packages of a .changes file (scripts/build-package.sh makes one), in a
# private root (scripts/in-private-root.sh), so that nothing is installed on this machine.
# dpkg installs the packages there first; autopkgtest, told to build and install none
# (--no-built-binaries), then finds every test dependency installed, so it neither runs
# apt-get update nor downloads. COMMAND, when given, runs after the tests in the same root,
# with the packages still installed. The exit status is autopkgtest's (0: all passed), else
# COMMAND's. Needs root, and the test dependencies installed (scripts/install-deps.sh).
#   scripts/run-autopkgtests.sh CHANGES_FILE OUTPUT_DIR [COMMAND [ARGS...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 CHANGES_FILE OUTPUT_DIR [COMMAND [ARGS...]]" >&2; exit 2; }

if [ "${MORPHODROME_PRIVATE_ROOT:-}" != 1 ]; then
  layers=$(mktemp -d)
  trap 'rm -rf "$layers"' EXIT
  status=0
  MORPHODROME_PRIVATE_ROOT=1 "$here/in-private-root.sh" "$layers" "$0" "$@" || status=$?
  exit "$status"
fi

changes=$(realpath "$1") out=$2
shift 2
dir=$(dirname "$changes")
# The files of the upload, from its Files field: the packages less their debug symbols,
# and the source.
uploaded() {
  awk -v pattern="$1" '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 }
    on && $5 ~ pattern && $5 !~ /-dbgsym_/ { print $5 }' "$changes"
}
mapfile -t debs < <(uploaded '\.deb$')
dsc=$(uploaded '\.dsc$')
{ [ ${#debs[@]} -gt 0 ] && [ -n "$dsc" ]; } || { echo "$changes names no packages or no source" >&2; exit 1; }

(cd "$dir" && DEBIAN_FRONTEND=noninteractive dpkg -i "${debs[@]}")
status=0
autopkgtest --no-built-binaries --output-dir "$out" "$dir/$dsc" -- null || status=$?
[ "$status" = 0 ] || exit "$status"
[ $# -eq 0 ] || "$@"
