# Sourced by the shelf's end-to-end scripts: a folder of the script's own ($tmp, whose *.log
# files a failure shows) and the processes it starts ($pids), killed at the end. The steps
# that drag, and open a shelf's menus, need the script to set $shelf and $log, the shelf's
# process and log.
# shellcheck shell=bash disable=SC2154  # those variables are the sourcing script's

tmp=$(mktemp -d)
pids=()
# Killed outright: a process that hangs must not hold the test up.
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
# A home and a spool of the script's own: other tests on the machine drag at the same time.
mkdir -p "$tmp/home"
mkdir -m 0700 "$tmp/runtime"
# Sanitizer builds: a leak fails the shelf's exit, the toolkit's own leaks aside.
lsan_options="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/../e2e" && pwd)/lsan.supp"
# run PROGRAM ARG...: with nothing of the environment but the display and that home and
# spool. Started in the background only: exec leaves $! the program's own pid. The drag
# trace is what the steps wait on.
run() {
  exec env -i HOME="$tmp/home" PATH="$PATH" DISPLAY="$DISPLAY" QT_QPA_PLATFORM="$QT_QPA_PLATFORM" \
    XDG_RUNTIME_DIR="$tmp/runtime" DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" \
    LSAN_OPTIONS="$lsan_options" MORPHODROME_DRAG_TRACE=1 "$@"
}

fail() {
  echo "FAIL: $*"
  for log in "$tmp"/*.log; do echo "--- $(basename "$log")"; cat "$log"; done
  exit 1
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# wait_for SECONDS COMMAND...: polls the command until it succeeds or the time is up.
wait_for() {
  local deadline=$(( $(now_ms) + $1 * 1000 )); shift
  until "$@"; do
    [ "$(now_ms)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}
count_in() { grep -c -- "$2" "$1" 2>/dev/null || true; }
at_least() { [ "$(count_in "$1" "$2")" -ge "$3" ]; }
# The window manager's work area of the first desktop, as "X,Y,WIDTH,HEIGHT".
work_area() { xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4 | tr -d ' '; }
work_area_is() { [ "$(work_area)" = "$1" ]; }

# start_panel GEOMETRY STRUT AREA: a panel (xlogo) of that geometry, its window in $panel,
# whose strut ("LEFT, RIGHT, TOP, BOTTOM") has made the work area AREA.
start_panel() {
  xlogo -geometry "$1" -name panel >"$tmp/panel.log" 2>&1 &
  pids+=("$!")
  wait_for 20 has_panel || fail "the panel did not appear"
  panel=$(managed_panel)
  set_strut "$2" "$3"
}
managed_panel() { wmctrl -l | awk '$4 == "panel" {print $1; exit}'; }
has_panel() { [ -n "$(managed_panel)" ]; }
# set_strut STRUT AREA: the panel's strut, set once the window manager manages the panel
# and set again until the work area is AREA: a busy window manager may read the window's
# properties before the strut.
set_strut() {
  strut=$1 area=$2
  wait_for 20 strut_taken || fail "the window manager kept the work area $(work_area)"
}
strut_taken() {
  xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "$strut"
  wait_for 2 work_area_is "$area"
}

# changes GEOMETRY: that part of the screen changes within 15 seconds, as a running clock does.
checksum() { import -window root -crop "$1" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
changes() { local first; first=$(checksum "$1"); wait_for 15 test_differs "$1" "$first"; }
test_differs() { [ "$(checksum "$1")" != "$2" ]; }
clockers() { cat /proc/"$1"/task/*/comm 2>/dev/null | grep -c '^Clocker$'; }
has_clockers() { [ "$(clockers "$1")" -eq "$2" ]; }
exited() { ! kill -0 "$1" 2>/dev/null; }
# ended_well PID WHAT: the process has ended with status 0 (no leak in sanitizer builds).
ended_well() {
  wait_for 20 exited "$1" || fail "$2 did not end"
  wait "$1"
  local status=$?
  [ "$status" -eq 0 ] || fail "$2 ended with status $status"
}

# reach X Y: moves the dragging pointer to X,Y until the shelf reports the drag there; each
# second without that, a move a pixel away and back. A drag source sends a new position only
# once the shelf has answered the one before, and drops moves made while it waits; so once
# the shelf reports X,Y, the source has also had the shelf's yes to an earlier position.
reach() {
  reach_x=$1 reach_y=$2
  reach_seen=$(count_in "$log" "drag: over $reach_x,$reach_y$")
  next_nudge=$(( $(now_ms) + 1000 ))
  xdotool mousemove "$reach_x" "$reach_y"
  wait_for 20 reached_or_nudged
}
reached_or_nudged() {
  at_least "$log" "drag: over $reach_x,$reach_y$" $((reach_seen + 1)) && return 0
  if [ "$(now_ms)" -ge "$next_nudge" ]; then
    xdotool mousemove $((reach_x + 1)) "$reach_y"
    xdotool mousemove "$reach_x" "$reach_y"
    next_nudge=$(( $(now_ms) + 1000 ))
  fi
  return 1
}

# drag SOURCE_LOG FROM_X FROM_Y TO_X TO_Y N: the Nth drag, made in the program that writes
# SOURCE_LOG, from a dragger to a point of the shelf, released once the shelf has seen the
# drag there: released earlier, the drop would be cancelled or land short.
drag() {
  local source=$1 fx=$2 fy=$3 tx=$4 ty=$5 n=$6
  xdotool mousemove "$fx" "$fy"
  xdotool mousedown 1
  wait_for 10 at_least "$source" "drag: armed" "$n" || fail "the press on the dragger started no drag"
  xdotool mousemove $((fx + 20)) $((fy + 20))
  wait_for 10 at_least "$source" "drag: started" "$n" || fail "the drag did not start"
  xdotool mousemove $((tx - 40)) $((ty - 20))
  reach $((tx - 5)) $((ty - 5)) || fail "the shelf did not see the drag come near $tx,$ty"
  reach "$tx" "$ty" || fail "the shelf did not see the drag reach $tx,$ty"
  xdotool mouseup 1
  wait_for 20 at_least "$source" "drag: dropped" "$n" || fail "the drop to $tx,$ty was not taken"
}

# menu X Y ITEM COUNT: a secondary click on the dragger at X,Y, then a click on the ITEMth of
# the COUNT entries of the menu that opens. Clicked, not keyed: keys sent before the menu
# has the keyboard would go elsewhere.
shown_windows() { xdotool search --onlyvisible --pid "$shelf" 2>/dev/null | sort; }
menu() {
  local before; before=$(shown_windows)
  xdotool mousemove --sync "$1" "$2" click 3
  new_window() { comm -13 <(echo "$before") <(shown_windows) | head -n 1; }
  # shellcheck disable=SC2317  # called through wait_for
  has_new_window() { [ -n "$(new_window)" ]; }
  wait_for 20 has_new_window || fail "no menu opened at $1,$2"
  local x y w h
  read -r x y w h <<<"$(xwininfo -id "$(new_window)" | awk '/Absolute upper-left X/ {x=$4}
    /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')"
  xdotool mousemove --sync $((x + w / 2)) $((y + h * (2 * $3 - 1) / (2 * $4))) click 1
}
