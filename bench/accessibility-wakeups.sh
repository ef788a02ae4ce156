#!/usr/bin/env bash
# What a screen reader costs the running clock: build/morphodrome on a private X server and
# D-Bus session for the same time (20 s unless SECONDS_TO_RUN says otherwise), first with
# Qt's accessibility bridge off, then on with a client listening for its text changes. For
# each: the GUI thread's wake-ups a second (its voluntary context switches), the text
# changes the client heard a second, and the CPU the whole process used.
#   bench/accessibility-wakeups.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${SECONDS_TO_RUN:-20}
reader=tests/e2e/read-accessible.py

if [ -z "${WAKEUPS_IN_SESSION:-}" ]; then
  [ -x "$build/morphodrome" ] || { echo "no $build/morphodrome: build it first" >&2; exit 1; }
  WAKEUPS_IN_SESSION=1 exec tests/e2e/with-x-session.sh dbus-run-session -- "$0" "$build"
fi

work=$(mktemp -d)
trap 'kill "${clock:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/config"
/usr/bin/python3 "$reader" --start

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
gui_wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"; }

# measure LABEL [ENV...]: runs the clock with those variables and prints one line.
measure() {
  local label=$1; shift
  env HOME="$work" XDG_CONFIG_HOME="$work/config" "$@" "$build/morphodrome" >/dev/null 2>&1 &
  clock=$!
  for _ in $(seq 1 400); do
    [ -n "$(xdotool search --onlyvisible --pid "$clock" 2>/dev/null)" ] && break
    sleep 0.05
  done
  sleep 1
  local cpu0 wake0 cpu1 wake1 heard
  cpu0=$(cpu_ticks "$clock")
  wake0=$(gui_wakeups "$clock")
  heard=$(/usr/bin/python3 "$reader" "$clock" --changes "$seconds")
  cpu1=$(cpu_ticks "$clock")
  wake1=$(gui_wakeups "$clock")
  kill "$clock"
  wait "$clock" 2>/dev/null || true
  awk -v label="$label" -v s="$seconds" -v w=$((wake1 - wake0)) -v c=$((cpu1 - cpu0)) \
    -v t="$ticks" -v h="${heard#inserted }" 'BEGIN {
      printf "%-22s GUI wake-ups %6.1f/s   text changes heard %4.2f/s   CPU %5.2f%%\n",
        label, w / s, h / s, 100 * c / t / s }'
}

echo "morphodrome for ${seconds}s each"
measure "no screen reader"
measure "a reader listening" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
