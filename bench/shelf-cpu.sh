#!/usr/bin/env bash
# What many clocks cost: a shelf (morphodrome-shelf) holding 1, 5, 20 and 50 clock replicants,
# their archives written into its store (bench/ShelfFill.cpp), beside as many separate clocks
# (morphodrome), in one run. Each of the eight gets an X server of its own (Xvfb) so that the
# server's CPU can be told apart, and all run at the same time for SECONDS_TO_RUN (60)
# seconds. Reported for each, over all its processes and threads:
#   - client and X server CPU a second (schedstat);
#   - wake-ups a second (voluntary and involuntary context switches);
#   - threads and resident memory at the end;
#   - shown frames and puts a second per clock, as the X server reports them through DAMAGE
#     (bench/FrameCount.cpp, each replicant's place on the shelf counted on its own).
#   bench/shelf-cpu.sh [BUILD_DIR]        (default: build; a Release build)
# PROGRAMS=DIR measures the clock and the shelf of another build with this build's tools.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${SECONDS_TO_RUN:-60}
programs=${PROGRAMS:-$build}
tools=$build/bench
counts=(1 5 20 50)

. bench/x-bench-helpers.sh
need_built "$programs/morphodrome" "$programs/morphodrome-shelf" "$tools/shelf_fill" \
  "$tools/frame_count"
need_commands Xvfb xdotool xdpyinfo

runs=()
for n in "${counts[@]}"; do runs+=("shelf-$n" "clocks-$n"); done
declare -A display server clients

for run in "${runs[@]}"; do
  mkdir -p "$work/$run"
  start_x_server "$work/$run.display"
  server[$run]=${pids[-1]}
done
for run in "${runs[@]}"; do display[$run]=$(x_display "$work/$run.display"); done

# RUN HOME PROGRAM...: in the background, with the settings of that home below the run.
# Separate clocks stand for clocks of separate users: one user runs only one clock.
start() {
  mkdir -p "$work/$1/$2/config"
  HOME=$work/$1/$2 XDG_CONFIG_HOME=$work/$1/$2/config DISPLAY=${display[$1]} \
    exec "${@:3}" >>"$work/$1/log" 2>&1 &
  pids+=("$!")
  clients[$1]="${clients[$1]:-} $!"
}
shown_count() {  # RUN NAME: the number of shown windows of that name
  DISPLAY=${display[$1]} xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | wc -l
}
wait_windows() {  # RUN NAME COUNT
  for _ in $(seq 1 600); do
    [ "$(shown_count "$1" "$2")" -ge "$3" ] && return 0
    sleep 0.1
  done
  echo "$1: fewer than $3 windows named $2 came; what its programs said:" >&2
  cat "$work/$1/log" >&2
  exit 1
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${counts[@]}"; do
  mkdir -p "$work/shelf-$n/home/config"
  "$tools/shelf_fill" "$work/shelf-$n/home/config/morphodrome-shelf" "$n"
  start "shelf-$n" home "$programs/morphodrome-shelf" --at 0,0
  for i in $(seq 1 "$n"); do start "clocks-$n" "user-$i" "$programs/morphodrome"; done
done
for n in "${counts[@]}"; do
  plural=s; [ "$n" = 1 ] && plural=
  wait_windows "shelf-$n" "Shelf: $n replicant$plural" 1
  wait_windows "clocks-$n" Morphodrome "$n"
  # Side by side, as the shelf lays its replicants out: five to a row.
  i=0
  for window in $(DISPLAY=${display[clocks-$n]} xdotool search --onlyvisible --name '^Morphodrome$'); do
    DISPLAY=${display[clocks-$n]} xdotool windowmove "$window" $(( (i % 5) * 225 )) $(( (i / 5) * 65 ))
    i=$((i + 1))
  done
done
# Past the start: the first frames and Qt's first paints are not the steady cost.
sleep 3

threads() {  # PID...
  local pid
  for pid in "$@"; do ls /proc/"$pid"/task 2>/dev/null; done | wc -l
}
rss_kb() {  # PID...
  local pid
  for pid in "$@"; do cat /proc/"$pid"/status 2>/dev/null; done \
    | awk '/^VmRSS/ { s += $2 } END { print s + 0 }'
}

declare -A c0 s0 w0 c1 s1 w1
for run in "${runs[@]}"; do
  # shellcheck disable=SC2086  # a run's process ids, a word each
  { c0[$run]=$(run_ns ${clients[$run]}); s0[$run]=$(run_ns "${server[$run]}")
    w0[$run]=$(switches ${clients[$run]}); }
done
started=$(date +%s.%N)
for n in "${counts[@]}"; do
  plural=s; [ "$n" = 1 ] && plural=
  DISPLAY=${display[shelf-$n]} "$tools/frame_count" --cell 225 65 "Shelf: $n replicant$plural" \
    "$seconds" > "$work/shelf-$n.frames" &
  DISPLAY=${display[clocks-$n]} "$tools/frame_count" Morphodrome "$seconds" \
    > "$work/clocks-$n.frames" &
done
sleep "$seconds"
declare -A thread_count rss
for run in "${runs[@]}"; do
  # shellcheck disable=SC2086  # a run's process ids, a word each
  { c1[$run]=$(run_ns ${clients[$run]}); s1[$run]=$(run_ns "${server[$run]}")
    w1[$run]=$(switches ${clients[$run]}); thread_count[$run]=$(threads ${clients[$run]})
    rss[$run]=$(rss_kb ${clients[$run]}); }
done
ended=$(date +%s.%N)
for _ in $(seq 1 100); do
  done_counting=1
  for run in "${runs[@]}"; do [ -s "$work/$run.frames" ] || done_counting=0; done
  [ "$done_counting" = 1 ] && break
  sleep 0.1
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

for run in "${runs[@]}"; do
  echo "$run ${run#*-} ${c0[$run]} ${c1[$run]} ${s0[$run]} ${s1[$run]} ${w0[$run]} ${w1[$run]}" \
    "${thread_count[$run]} ${rss[$run]} $(cat "$work/$run.frames" 2>/dev/null || echo 0 0 0)"
done | awk -v t0="$started" -v t1="$ended" -v counted="$seconds" '
{
  k = ++count
  name[k] = $1; n[k] = $2
  client[k] = ($4 - $3) / 1e6; server[k] = ($6 - $5) / 1e6; wakeups[k] = $8 - $7
  threads[k] = $9; rss[k] = $10 / 1024; parts[k] = $11; puts[k] = $12; shown[k] = $13
  by[name[k]] = k
}
END {
  wall = t1 - t0
  printf "measured for %.1f s, each on an X server of its own\n\n", wall
  printf "%-10s %11s %11s %11s %10s %12s %8s %8s %12s %11s\n", "", "client", "X server",
    "client/clk", "wakeups/s", "wakeups/clk", "threads", "RSS MB", "shown/s/clk", "puts/s/clk"
  for (k = 1; k <= count; k++)
    printf "%-10s %6.2f ms/s %6.2f ms/s %6.3f ms/s %10.1f %12.1f %8d %8.1f %12.2f %11.2f\n",
      name[k], client[k] / wall, server[k] / wall, client[k] / wall / n[k], wakeups[k] / wall,
      wakeups[k] / wall / n[k], threads[k], rss[k], shown[k] / counted / n[k],
      puts[k] / counted / n[k]
  printf "\nclocks drawn on (of those run):"
  for (k = 1; k <= count; k++) printf " %s %d/%d", name[k], parts[k], n[k]
  printf "\n"
  s = by["shelf-50"]; c = by["clocks-50"]; one = by["clocks-1"]
  if (s && c && one) {
    w = wakeups[s] / wall
    printf "\nat 50 replicants:\n"
    printf "  wake-ups %.1f a second (goal: at most 11 x 50 + 10 = 560) -> %s\n", w,
      (w <= 560) ? "met" : "NOT met"
    printf "  X server %.2f ms a second, 50 separate clocks %.2f (goal: at most theirs) -> %s\n",
      server[s] / wall, server[c] / wall, (server[s] <= server[c]) ? "met" : "NOT met"
    printf "  client %.3f ms a second per replicant, a lone clock %.3f (goal: at most half) -> %s\n",
      client[s] / wall / 50, client[one] / wall,
      (client[s] / 50 <= client[one] / 2) ? "met" : "NOT met"
  }
}'
