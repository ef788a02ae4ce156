#!/usr/bin/env bash
# Runs a command in a mount namespace of its own in which /usr, /var and /etc are overlays
# of the machine's, their changes kept in LAYERS_DIR: packages installed there, with their
# maintainer scripts, triggers and dpkg's and apt's state, change nothing of the machine,
# and are gone with LAYERS_DIR. Mounts below those three are not seen inside. Needs root.
#   scripts/in-private-root.sh LAYERS_DIR COMMAND [ARGS...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 LAYERS_DIR COMMAND [ARGS...]" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "$0: needs root, for a mount namespace" >&2; exit 1; }
mkdir -p "$1"
layers=$(cd "$1" && pwd)
shift
for top in usr var etc; do
  # overlayfs refuses an upper layer inside its lower one.
  [[ $layers/ != /$top/* ]] || { echo "$0: LAYERS_DIR must lie outside /$top" >&2; exit 1; }
done
# shellcheck disable=SC2016  # the inner shell expands its own arguments
exec unshare --mount --propagation private bash -euc '
  layers=$1
  shift
  for top in usr var etc; do
    mkdir -p "$layers/$top" "$layers/work-$top"
    mount -t overlay overlay \
      -o "lowerdir=/$top,upperdir=$layers/$top,workdir=$layers/work-$top" "/$top"
  done
  exec "$@"' in-private-root "$layers" "$@"
