# Sourced by the benchmarks that run programs on X servers of their own (Xvfb): what they
# need checked first, a folder of their own ($work) and the processes they start ($pids),
# both gone at the end, and the counts they read of a process from /proc.
# shellcheck shell=bash

# need_built FILE...: each one a program of the build.
need_built() {
  local file
  for file in "$@"; do
    [ -x "$file" ] || { echo "no $file: build it first" >&2; exit 1; }
  done
}
# need_commands COMMAND...: each one on the PATH.
need_commands() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
  done
}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_x_server FILE: a private X server in the background, on a display number it picks
# itself and writes into FILE; its process is the last of $pids. Not reset when its last
# client goes: a reset would hold up the next start being timed.
start_x_server() {
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$1" >/dev/null 2>&1 &
  pids+=("$!")
}
# x_display FILE: the display (":N") of the server started with FILE, once it answers.
x_display() {
  local display
  for _ in $(seq 1 600); do [ -s "$1" ] && break; sleep 0.05; done
  display=":$(tr -d '[:space:]' < "$1")"
  for _ in $(seq 1 600); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  echo "$display"
}

# The scheduler's count of time on a CPU (ns) and the context switches (voluntary and
# involuntary), over every thread of the processes.
run_ns() {  # PID...
  local pid
  for pid in "$@"; do cat /proc/"$pid"/task/*/schedstat 2>/dev/null; done \
    | awk '{ s += $1 } END { print s + 0 }'
}
switches() {  # PID...
  local pid
  for pid in "$@"; do cat /proc/"$pid"/task/*/status 2>/dev/null; done \
    | awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
