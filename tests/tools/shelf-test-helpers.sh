# Sourced by the shelf's end-to-end scripts, which set $tmp (whose *.log files a failure
# shows) and $pids (the processes they kill at the end).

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
