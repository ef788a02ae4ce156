#!/usr/bin/env bash
# The clock leaves its window: inside an X session (with-x-session.sh), drag the running
# clock by its dragger onto morphodrome-shelf with real pointer input, check that a second
# clock runs there, restart the shelf and check that it shows the clock again, then ask the
# replicant for its About box, which must open in the shelf. Both programs run with nothing
# of the environment but the display and a home of their own: the shelf finds the clock's
# image by itself, in the build tree as in an installed one.
#   shelf-e2e.sh DIR      (the build tree, or an installed tree's bin/)
set -u
bin=${1:?usage: shelf-e2e.sh DIR}
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$tmp/home"
# Started in the background only: exec leaves $! the program's own pid. The drag trace is
# what the steps below wait on.
run() {
  exec env -i HOME="$tmp/home" PATH="$PATH" DISPLAY="$DISPLAY" QT_QPA_PLATFORM="$QT_QPA_PLATFORM" \
    MORPHODROME_DRAG_TRACE=1 "$@"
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
# The content area's left-top of the window with that exact title, as "X Y".
origin_of() {
  xwininfo -name "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {if (x != "") print x, y}'
}
has_window() { [ -n "$(origin_of "$1")" ]; }
checksum() { import -window root -crop "$1" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
changes() { local first; first=$(checksum "$1"); wait_for 15 test_differs "$1" "$first"; }
test_differs() { [ "$(checksum "$1")" != "$2" ]; }
clockers() { cat /proc/"$1"/task/*/comm 2>/dev/null | grep -c '^Clocker$'; }
has_clockers() { [ "$(clockers "$1")" -ge "$2" ]; }
exited() { ! kill -0 "$1" 2>/dev/null; }

start_shelf() {
  run "$bin/morphodrome-shelf" --at 500,300 >"$tmp/shelf$1.log" 2>&1 &
  shelf=$!
  pids+=("$shelf")
}

# The clock, and the empty shelf.
run "$bin/morphodrome" >"$tmp/clock.log" 2>&1 &
clock=$!
pids+=("$clock")
wait_for 20 has_window "Morphodrome" || fail "the clock's window did not appear"
start_shelf 1
wait_for 20 at_least "$tmp/shelf1.log" "0 replicants" 1 || fail "the shelf did not start"
wait_for 20 has_window "Shelf: 0 replicants" || fail "the shelf's window did not appear"
read -r cx cy <<<"$(origin_of Morphodrome)"
read -r sx sy <<<"$(origin_of "Shelf: 0 replicants")"

# Press on the dragger (the view's bottom-right 8 x 8) and drag it onto the shelf.
xdotool mousemove $((cx + 221)) $((cy + 61))
xdotool mousedown 1
wait_for 10 at_least "$tmp/clock.log" "drag: armed" 1 || fail "the press on the dragger started no drag"
xdotool mousemove $((cx + 241)) $((cy + 81))
wait_for 10 at_least "$tmp/clock.log" "drag: started" 1 || fail "the drag did not start"
dropx=$((sx + 300)) dropy=$((sy + 150))
xdotool mousemove $((dropx - 40)) $((dropy - 20))
xdotool mousemove $((dropx - 5)) $((dropy - 5))
# Released before the shelf has accepted, the drag would be cancelled; released before the
# shelf has seen the last move, the replicant would land where the one before left it.
wait_for 20 at_least "$tmp/clock.log" "drag: accepted" 1 || fail "the shelf did not accept the drag"
xdotool mousemove "$dropx" "$dropy"
wait_for 20 at_least "$tmp/shelf1.log" "drag: over $dropx,$dropy$" 1 || fail "the shelf did not see the drag reach the drop point"
xdotool mouseup 1
wait_for 20 at_least "$tmp/shelf1.log" "1 replicant$" 1 || fail "the shelf got no replicant"

# A second clock runs in the shelf: the image's start-up ran there, it has its own Clocker
# thread and the shelf's pixels keep changing.
grep -q "^creating x-vnd.korvane-Morphodrome$" "$tmp/shelf1.log" || fail "the clock's start-up did not run in the shelf"
wait_for 20 has_clockers "$shelf" 1 || fail "no Clocker thread in the shelf"
changes "224x64+$((dropx - 221))+$((dropy - 61))" || fail "the replicant does not move"
has_clockers "$clock" 1 || fail "the clock lost its own Clocker"
# Both run on the platform and image of the tree under test, whatever else is installed.
root=$(cd "$bin" && pwd -P)
[ "$(basename "$root")" = bin ] && root=$(dirname "$root")
own_libraries() { awk '{print $6}' /proc/"$1"/maps | grep -E '/lib(be|morphodrome)\.so$' | sort -u; }
for pid in "$clock" "$shelf"; do
  [ "$(own_libraries "$pid" | grep -c "^$root/")" = 2 ] && [ "$(own_libraries "$pid" | wc -l)" = 2 ] \
    || fail "process $pid does not run on the tree's own libraries: $(own_libraries "$pid")"
done

# The shelf quits through its window's close and keeps the replicant. Its count is printed
# before the window's title follows, and the close below finds the window by that title.
wait_for 20 has_window "Shelf: 1 replicant" || fail "the shelf's title does not show the replicant"
wmctrl -i -c "$(xdotool search --name "^Shelf: 1 replicant$" | head -n 1)"
wait_for 20 exited "$shelf" || fail "the shelf did not quit"
start_shelf 2
wait_for 20 at_least "$tmp/shelf2.log" "1 replicant$" 1 || fail "the restarted shelf did not rebuild its replicant"
wait_for 20 has_window "Shelf: 1 replicant" || fail "the restarted shelf's window did not appear"
wait_for 20 has_clockers "$shelf" 1 || fail "no Clocker thread in the restarted shelf"
changes "224x64+$((dropx - 221))+$((dropy - 61))" || fail "the restored replicant does not move"

# A secondary press on the replicant's dragger opens its About box in the shelf.
windows_before=$(xdotool search --onlyvisible --pid "$shelf" 2>/dev/null | wc -l)
xdotool mousemove --sync "$dropx" "$dropy" click 3
more_windows() { [ "$(xdotool search --onlyvisible --pid "$shelf" 2>/dev/null | wc -l)" -gt "$windows_before" ]; }
wait_for 20 more_windows || fail "the replicant's About box did not open in the shelf"
echo "PASS"
