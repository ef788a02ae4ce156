#!/usr/bin/env bash
# What the terminal clock costs beside tty-clock: build/morphodrome-term and `tty-clock -s`
# in two windows of the same size (80 x 24 unless COLUMNS_ROWS says otherwise, e.g. 132x43)
# of one private tmux server, for the same time (60 s unless SECONDS_TO_RUN says otherwise).
# Reported for each: the CPU it used (utime + stime, and the scheduler's on-CPU time, which is
# finer), the bytes it wrote to its terminal a second (what tmux reads from the pane, counted
# through pipe-pane) and its wake-ups a second (voluntary context switches: about one per
# frame). The clock runs in 24-bit colour, its most verbose depth. The machine's load is
# printed before and after: measure when it is low, and repeat.
#   bench/term-cpu.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${SECONDS_TO_RUN:-60}
size=${COLUMNS_ROWS:-80x24}
columns=${size%x*}
rows=${size#*x}

[ -x "$build/morphodrome-term" ] || { echo "no $build/morphodrome-term: build it first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is missing (Debian package tmux)" >&2; exit 1; }
command -v tty-clock >/dev/null || { echo "tty-clock is missing (Debian package tty-clock)" >&2; exit 1; }

work=$(mktemp -d)
socket="term-cpu-$$"
tmux_() { env -u TMUX tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/config"
printf 'set -g status off\n' > "$work/tmux.conf"

echo "load before: $(uptime)"
tmux_ new-session -d -s term -x "$columns" -y "$rows" \
  "exec env COLORTERM=truecolor TERM=xterm-256color LC_ALL=C.UTF-8 HOME='$work' XDG_CONFIG_HOME='$work/config' '$build/morphodrome-term'"
tmux_ new-session -d -s tty -x "$columns" -y "$rows" "exec env TERM=xterm-256color tty-clock -s"

# Both drawing before the measurement starts.
for _ in $(seq 1 400); do
  if [ "$(tmux_ display -p -t term '#{alternate_on}')" = 1 ] \
    && [ "$(tmux_ display -p -t tty '#{alternate_on}')" = 1 ]; then
    break
  fi
  sleep 0.05
done
sleep 1
term=$(tmux_ display -p -t term '#{pane_pid}')
tty=$(tmux_ display -p -t tty '#{pane_pid}')

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s + 0 }'; }
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'; }

tmux_ pipe-pane -O -t term "wc -c > '$work/term.bytes'"
tmux_ pipe-pane -O -t tty "wc -c > '$work/tty.bytes'"
term_ticks0=$(cpu_ticks "$term"); tty_ticks0=$(cpu_ticks "$tty")
term_ns0=$(run_ns "$term"); tty_ns0=$(run_ns "$tty")
term_wake0=$(wakeups "$term"); tty_wake0=$(wakeups "$tty")
started=$(date +%s.%N)
sleep "$seconds"
term_ticks1=$(cpu_ticks "$term"); tty_ticks1=$(cpu_ticks "$tty")
term_ns1=$(run_ns "$term"); tty_ns1=$(run_ns "$tty")
term_wake1=$(wakeups "$term"); tty_wake1=$(wakeups "$tty")
ended=$(date +%s.%N)
# Closing the pipes ends the counts.
tmux_ pipe-pane -t term
tmux_ pipe-pane -t tty
for _ in $(seq 1 100); do
  [ -s "$work/term.bytes" ] && [ -s "$work/tty.bytes" ] && break
  sleep 0.05
done
term_bytes=$(cat "$work/term.bytes"); tty_bytes=$(cat "$work/tty.bytes")
echo "load after:  $(uptime)"

awk -v ticks="$ticks" -v t0="$started" -v t1="$ended" -v size="$size" \
  -v a0="$term_ticks0" -v a1="$term_ticks1" -v b0="$tty_ticks0" -v b1="$tty_ticks1" \
  -v n0="$term_ns0" -v n1="$term_ns1" -v m0="$tty_ns0" -v m1="$tty_ns1" \
  -v w0="$term_wake0" -v w1="$term_wake1" -v v0="$tty_wake0" -v v1="$tty_wake1" \
  -v abytes="$term_bytes" -v bbytes="$tty_bytes" '
function line(name, cpu, ns, bytes, wakes) {
  printf "%-18s %6.2f CPU s  on-CPU %7.3f s = %6.3f %% of one core  %8.1f bytes/s  %5.1f wake-ups/s\n",
    name, cpu, ns, 100 * ns / wall, bytes / wall, wakes / wall
}
BEGIN {
  wall = t1 - t0
  printf "measured for %.1f s in %s windows (CPU in units of 1/%d s)\n", wall, size, ticks
  tcpu = (a1 - a0) / ticks; tns = (n1 - n0) / 1e9
  line("morphodrome-term", tcpu, tns, abytes, w1 - w0)
  line("tty-clock -s", (b1 - b0) / ticks, (m1 - m0) / 1e9, bbytes, v1 - v0)
  if (m1 > m0) printf "ratio morphodrome-term / tty-clock (on-CPU): %.1f\n", (n1 - n0) / (m1 - m0)
  printf "goal: at most 0.3 %% of one core -> %s\n", (100 * tns / wall <= 0.3) ? "met" : "NOT met"
  printf "goal: at most 20 KB/s -> %s\n", (abytes / wall <= 20000) ? "met" : "NOT met"
}'
