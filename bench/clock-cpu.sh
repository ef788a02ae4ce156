#!/usr/bin/env bash
# What the running clock costs: build/morphodrome and `xclock -update 1` side by side on a
# private X server for the same time (60 s unless SECONDS_TO_RUN says otherwise), then the
# CPU seconds each used (utime + stime of all its threads), their ratio, CPU per shown frame
# and peak memory (VmHWM). Frames are counted as the Clocker thread's voluntary sleeps, one
# per frame plus one per extra pause after a complete morph: an upper bound on the frames,
# so the figure per frame is a lower bound; the nominal rate is 10 frames a second.
#   bench/clock-cpu.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${SECONDS_TO_RUN:-60}

if [ -z "${CLOCK_CPU_IN_SESSION:-}" ]; then
  [ -x "$build/morphodrome" ] || { echo "no $build/morphodrome: build it first" >&2; exit 1; }
  command -v xclock >/dev/null || { echo "xclock is missing (Debian package x11-apps)" >&2; exit 1; }
  CLOCK_CPU_IN_SESSION=1 exec tests/e2e/with-x-session.sh "$0" "$build"
fi

work=$(mktemp -d)
trap 'kill "${clock:-}" "${xclock:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/config"

HOME=$work XDG_CONFIG_HOME=$work/config "$build/morphodrome" >/dev/null 2>&1 &
clock=$!
xclock -update 1 >/dev/null 2>&1 &
xclock=$!

# Both on screen before the measurement starts.
for _ in $(seq 1 400); do
  if [ -n "$(xdotool search --onlyvisible --pid "$clock" 2>/dev/null)" ] \
    && [ -n "$(xdotool search --onlyvisible --pid "$xclock" 2>/dev/null)" ]; then
    break
  fi
  sleep 0.05
done

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
clocker_sleeps() {
  local task
  for task in /proc/"$clock"/task/*; do
    if [ "$(cat "$task/comm")" = "Clocker" ]; then
      awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status"
      return
    fi
  done
  echo 0
}

# The scheduler's own count of time on a CPU, in nanoseconds, summed over the threads:
# finer than the clock ticks of utime and stime.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

clock_ns_start=$(run_ns "$clock")
xclock_ns_start=$(run_ns "$xclock")
clock_start=$(cpu_ticks "$clock")
xclock_start=$(cpu_ticks "$xclock")
frames_start=$(clocker_sleeps)
started=$(date +%s.%N)
sleep "$seconds"
clock_end=$(cpu_ticks "$clock")
xclock_end=$(cpu_ticks "$xclock")
clock_ns_end=$(run_ns "$clock")
xclock_ns_end=$(run_ns "$xclock")
frames_end=$(clocker_sleeps)
ended=$(date +%s.%N)
clock_peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$clock/status")
xclock_peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$xclock/status")

awk -v ticks="$ticks" -v t0="$started" -v t1="$ended" \
  -v c0="$clock_start" -v c1="$clock_end" -v x0="$xclock_start" -v x1="$xclock_end" \
  -v n0="$clock_ns_start" -v n1="$clock_ns_end" -v m0="$xclock_ns_start" -v m1="$xclock_ns_end" \
  -v f0="$frames_start" -v f1="$frames_end" -v cpeak="$clock_peak" -v xpeak="$xclock_peak" '
BEGIN {
  wall = t1 - t0
  clock = (c1 - c0) / ticks; xclock = (x1 - x0) / ticks; frames = f1 - f0
  printf "measured for %.1f s (CPU in units of 1/%d s)\n", wall, ticks
  printf "morphodrome:    %7.2f CPU s  %6.3f %% of one core  peak memory %6.1f MB\n",
    clock, 100 * clock / wall, cpeak / 1024
  printf "xclock -update 1: %5.2f CPU s  %6.3f %% of one core  peak memory %6.1f MB\n",
    xclock, 100 * xclock / wall, xpeak / 1024
  nclock = (n1 - n0) / 1e9; nxclock = (m1 - m0) / 1e9
  printf "on-CPU time (schedstat): morphodrome %.3f s = %.3f %% of one core, xclock %.3f s = %.3f %%\n",
    nclock, 100 * nclock / wall, nxclock, 100 * nxclock / wall
  if (nxclock > 0) printf "ratio morphodrome / xclock (schedstat): %.1f\n", nclock / nxclock
  if (xclock > 0) printf "ratio morphodrome / xclock: %.1f\n", clock / xclock
  else printf "ratio morphodrome / xclock: xclock used no measurable CPU\n"
  printf "frames (Clocker sleeps, an upper bound): %d, %.1f a second\n", frames, frames / wall
  if (frames > 0) printf "CPU per frame: %.3f ms (at least; schedstat)\n", 1000 * nclock / frames
  printf "goal: at most 0.5 %% of one core -> %s\n", (100 * nclock / wall <= 0.5) ? "met" : "NOT met"
}'
