#!/usr/bin/env bash
# What the running clock costs, beside the floor of its job (bench/FloorClock.cpp: a 225 x 65
# face put whole ten times a second from one thread, raw xcb) and beside `xclock -update 1`,
# in one run. Each program gets an X server of its own (Xvfb), so that the server's CPU can
# be told apart; the three run at the same time for SECONDS_TO_RUN (60) seconds. Reported:
#   - CPU of the client and of its X server (schedstat of every thread), per shown frame and
#     as a share of one core, and the clock's CPU per shown frame over the floor's;
#   - shown frames and puts a second, as the X server reports them through DAMAGE: a put
#     that the next one replaces within 17 ms is never seen (bench/FrameCount.cpp);
#   - wake-ups a second (voluntary and involuntary context switches of all the threads);
#   - bytes sent to the X server per shown frame, through the xtrace proxy, for
#     BYTES_SECONDS (10);
#   - start-up to the first face, median of STARTS (10), of the three and of the bare Qt
#     Widgets floor (bench/QtFloor.cpp) (bench/FirstFace.cpp).
#   bench/clock-cpu.sh [BUILD_DIR]        (default: build; a Release build)
# MORPHODROME=PATH measures another build of the clock with this build's tools.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${SECONDS_TO_RUN:-60}
byte_seconds=${BYTES_SECONDS:-10}
starts=${STARTS:-10}
clock_program=${MORPHODROME:-$build/morphodrome}
tools=$build/bench

. bench/x-bench-helpers.sh
need_built "$clock_program" "$tools/floor_clock" "$tools/qt_floor" "$tools/first_face" \
  "$tools/frame_count"
need_commands xclock Xvfb xtrace xdotool
mkdir -p "$work/config"

names=(morphodrome floor xclock)
declare -A display server client title=([morphodrome]=Morphodrome [floor]=floor [xclock]=xclock)

command_of() {  # NAME: the program's command line
  case $1 in
    morphodrome) echo "$clock_program" ;;
    floor) echo "$tools/floor_clock" ;;
    qtfloor) echo "$tools/qt_floor" ;;
    xclock) echo "xclock -update 1" ;;
  esac
}

run_program() {  # NAME [WRAPPER...]: starts the program on its display in the background
  local name=$1; shift
  # shellcheck disable=SC2046  # the words of the command line
  HOME=$work XDG_CONFIG_HOME=$work/config DISPLAY=${display[$name]} \
    exec "$@" $(command_of "$name") >/dev/null 2>&1 &
  client[$name]=$!
  pids+=("$!")
}

wait_shown() {  # NAME
  DISPLAY=${display[$1]} timeout 30 xdotool search --sync --onlyvisible --name \
    "^${title[$1]}\$" >/dev/null
}

stop_program() {  # NAME
  kill "${client[$1]}" 2>/dev/null || true
  wait "${client[$1]}" 2>/dev/null || true
}

# A private X server per program.
for name in "${names[@]}"; do
  start_x_server "$work/$name.display"
  server[$name]=${pids[-1]}
done
for name in "${names[@]}"; do display[$name]=$(x_display "$work/$name.display"); done
# The Qt floor only starts: on the xcb floor's server, once that has ended.
display[qtfloor]=${display[floor]}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${names[@]}"; do run_program "$name"; done
for name in "${names[@]}"; do wait_shown "$name"; done
# Past the start: the first frames and Qt's first paints are not the steady cost.
sleep 2

declare -A c0 s0 w0 c1 s1 w1 counts
for name in "${names[@]}"; do
  c0[$name]=$(run_ns "${client[$name]}")
  s0[$name]=$(run_ns "${server[$name]}")
  w0[$name]=$(switches "${client[$name]}")
done
started=$(date +%s.%N)
for name in "${names[@]}"; do
  DISPLAY=${display[$name]} "$tools/frame_count" "${title[$name]}" "$seconds" \
    > "$work/$name.frames" &
done
sleep "$seconds"
for name in "${names[@]}"; do
  c1[$name]=$(run_ns "${client[$name]}")
  s1[$name]=$(run_ns "${server[$name]}")
  w1[$name]=$(switches "${client[$name]}")
done
ended=$(date +%s.%N)
for _ in $(seq 1 100); do
  done_counting=1
  for name in "${names[@]}"; do [ -s "$work/$name.frames" ] || done_counting=0; done
  [ "$done_counting" = 1 ] && break
  sleep 0.1
done
for name in "${names[@]}"; do
  # "windows puts shown"
  counts[$name]=$(cat "$work/$name.frames" 2>/dev/null || echo "0 0 0")
  stop_program "$name"
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

# Bytes each client sends to its X server, counted by the xtrace proxy.
declare -A bytes byte_frames
free_display() {
  local n
  for n in $(seq 200 299); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
  done
}
for name in "${names[@]}"; do
  fake=$(free_display)
  run_program "$name" xtrace -n -D ":$fake" -o "$work/$name.xtrace" --
  wait_shown "$name"
  sleep 1
  from=$(wc -l < "$work/$name.xtrace")
  byte_frames[$name]=$(DISPLAY=${display[$name]} "$tools/frame_count" "${title[$name]}" \
    "$byte_seconds" | awk '{ print $3 }')
  to=$(wc -l < "$work/$name.xtrace")
  bytes[$name]=$(sed -n "$((from + 1)),${to}p" "$work/$name.xtrace" \
    | awk -F: '$2 == "<" && $4 ~ /^ *[0-9]+$/ { s += $4 } END { print s + 0 }')
  stop_program "$name"
done

# Start-up to the first face, each program STARTS times, taking turns; the Qt floor too.
starters=(morphodrome qtfloor floor xclock)
declare -A startups
for _ in $(seq 1 "$starts"); do
  for name in "${starters[@]}"; do
    # shellcheck disable=SC2046  # the words of the command line
    t=$(HOME=$work XDG_CONFIG_HOME=$work/config DISPLAY=${display[$name]} \
      "$tools/first_face" $(command_of "$name"))
    startups[$name]="${startups[$name]:-} $t"
  done
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

report=()
for name in "${names[@]}"; do
  report+=("$name ${c0[$name]} ${c1[$name]} ${s0[$name]} ${s1[$name]} ${w0[$name]} ${w1[$name]} \
${counts[$name]} ${bytes[$name]} ${byte_frames[$name]}")
done
for name in "${starters[@]}"; do report+=("start $name${startups[$name]}"); done
printf '%s\n' "${report[@]}" | awk -v t0="$started" -v t1="$ended" -v counted="$seconds" '
function median(a, n,   i, j, x) {
  for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
$1 == "start" {
  s++; sname[s] = $2; list[s] = ""
  n = 0; for (i = 3; i <= NF; i++) { v[++n] = $i; list[s] = list[s] " " $i }
  startup[s] = median(v, n)
  next
}
{
  k = ++count
  name[k] = $1
  client[k] = ($3 - $2) / 1e3; server[k] = ($5 - $4) / 1e3
  wakeups[k] = $7 - $6; puts[k] = $9; shown[k] = $10
  perframe[k] = shown[k] > 0 ? (client[k] + server[k]) / (t1 - t0) / (shown[k] / counted) : 0
  bytes[k] = $12 > 0 ? $11 / $12 : 0
}
END {
  wall = t1 - t0
  printf "measured for %.1f s, each program on an X server of its own\n\n", wall
  printf "%-12s %10s %10s %13s %8s %8s %8s %9s %10s\n", "", "client", "X server",
    "per shown fr", "% core", "shown/s", "puts/s", "wakeups/s", "bytes/fr"
  for (k = 1; k <= count; k++)
    printf "%-12s %8.0f us %8.0f us %10.1f us %8.3f %8.2f %8.2f %9.1f %10.0f\n", name[k],
      client[k], server[k], perframe[k], 100 * (client[k] + server[k]) / 1e6 / wall,
      shown[k] / counted, puts[k] / counted, wakeups[k] / wall, bytes[k]
  printf "\nCPU is for the whole run; per shown frame counts client and X server together.\n\n"
  printf "start-up to the first face, median of the runs (ms):\n"
  for (k = 1; k <= s; k++) {
    printf "  %-12s %7.1f   runs:%s\n", sname[k], startup[k], list[k]
    start[sname[k]] = startup[k]
  }
  if (perframe[2] > 0) {
    ratio = perframe[1] / perframe[2]
    printf "\nmorphodrome per shown frame / floor per shown frame: %.2f (goal: at most 0.7) -> %s\n",
      ratio, (ratio <= 0.7) ? "met" : "NOT met"
  }
  printf "shown frames a second: %.2f, puts a second: %.2f (goal: every put shown) -> %s\n",
    shown[1] / counted, puts[1] / counted, (puts[1] <= shown[1] * 1.01) ? "met" : "NOT met"
  printf "wake-ups a second: %.1f (goal: at most 12) -> %s\n", wakeups[1] / wall,
    (wakeups[1] / wall <= 12) ? "met" : "NOT met"
  if (start["qtfloor"] > 0 && start["xclock"] > 0)
    printf "start-up: %.1f ms, %.2f times the Qt floor (goal: at most 1.2) -> %s; %.2f times xclock\n",
      start["morphodrome"], start["morphodrome"] / start["qtfloor"],
      (start["morphodrome"] <= 1.2 * start["qtfloor"]) ? "met" : "NOT met",
      start["morphodrome"] / start["xclock"]
}'
