#!/usr/bin/env bash
# The clock leaves its window and lives on the shelf: inside an X session (with-x-session.sh),
# with real pointer input, drag the running clock by its dragger onto morphodrome-shelf
# twice, near the shelf's left and top edges (both land wholly inside), move one replicant
# within the shelf by its dragger, remove the other through its dragger's menu, and resize
# and move the shelf; after a restart and after SIGTERM the shelf shows all of this again,
# and the replicant's menu opens its About box in the shelf. Dragged onto the desktop (the
# shelf in desktop mode), a replicant is copied; a panel that comes later pushes it inside. Both programs run with nothing
# of the environment but the display and a home of their own: the shelf finds the clock's
# image by itself, in the build tree as in an installed one.
#   shelf-e2e.sh DIR      (the build tree, or an installed tree's bin/)
set -u
bin=${1:?usage: shelf-e2e.sh DIR}
. "$(dirname "$0")/shelf-test-helpers.sh"
last_count_is() { [ "$(grep -E 'replicants?$' "$1" | tail -n 1)" = "morphodrome-shelf: $2" ]; }
# The content area's left-top of the window with that exact title, as "X Y".
origin_of() {
  xwininfo -name "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {if (x != "") print x, y}'
}
size_of() {
  xwininfo -name "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {if (w != "") print w, h}'
}
has_window() { [ -n "$(origin_of "$1")" ]; }
# Asked again at each poll of wait_for.
size_is() { [ "$(size_of "$1")" = "$2" ]; }
origin_is() { [ "$(origin_of "$1")" = "$2" ]; }
shelf_window() { xdotool search --name "^Shelf: " 2>/dev/null | head -n 1; }
# Menus are windows the window manager leaves alone; an About box is one it manages.
visible_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }
more_windows() { [ "$(visible_windows "$1")" -gt "$2" ]; }
managed_windows() { wmctrl -lp | awk -v pid="$1" '$3 == pid' | wc -l; }
more_managed_windows() { [ "$(managed_windows "$1")" -gt "$2" ]; }

start_shelf() {
  run "$bin/morphodrome-shelf" "${@:2}" >"$tmp/shelf$1.log" 2>&1 &
  shelf=$!
  log=$tmp/shelf$1.log
  pids+=("$shelf")
}

# The clock, and the empty shelf.
run "$bin/morphodrome" >"$tmp/clock.log" 2>&1 &
clock=$!
pids+=("$clock")
wait_for 20 has_window "Morphodrome" || fail "the clock's window did not appear"
start_shelf 1 --at 500,300
wait_for 20 at_least "$log" "0 replicants" 1 || fail "the shelf did not start"
wait_for 20 has_window "Shelf: 0 replicants" || fail "the shelf's window did not appear"
read -r cx cy <<<"$(origin_of Morphodrome)"
read -r sx sy <<<"$(origin_of "Shelf: 0 replicants")"

# Dropped by the dragger (the view's bottom-right 8 x 8) near the left edge, then near the
# top: the clock would stick out by 121 and by 41 pixels, and lands at the edge instead.
drag "$tmp/clock.log" $((cx + 221)) $((cy + 61)) $((sx + 100)) $((sy + 150)) 1
wait_for 20 at_least "$log" "replicant-0001 at 0,89$" 1 || fail "the first replicant was not placed inside the shelf"
drag "$tmp/clock.log" $((cx + 221)) $((cy + 61)) $((sx + 300)) $((sy + 20)) 2
wait_for 20 at_least "$log" "replicant-0002 at 79,0$" 1 || fail "the second replicant was not placed inside the shelf"
wait_for 20 last_count_is "$log" "2 replicants" || fail "the shelf does not count two replicants"

# Clocks run in the shelf: the image's start-up ran there, each has its Clocker thread and
# the pixels keep changing.
grep -q "^creating x-vnd.korvane-Morphodrome$" "$log" || fail "the clock's start-up did not run in the shelf"
wait_for 20 has_clockers "$shelf" 2 || fail "not two Clocker threads in the shelf"
changes "224x64+$sx+$((sy + 89))" || fail "the first replicant does not move"
has_clockers "$clock" 1 || fail "the clock lost its own Clocker"
# Both run on the platform and image of the tree under test, whatever else is installed.
root=$(cd "$bin" && pwd -P)
[ "$(basename "$root")" = bin ] && root=$(dirname "$root")
own_libraries() { awk '{print $6}' /proc/"$1"/maps | grep -E '/lib(be|morphodrome)\.so$' | sort -u; }
for pid in "$clock" "$shelf"; do
  { [ "$(own_libraries "$pid" | grep -c "^$root/")" = 2 ] && [ "$(own_libraries "$pid" | wc -l)" = 2 ]; } \
    || fail "process $pid does not run on the tree's own libraries: $(own_libraries "$pid")"
done

# The first one moves within the shelf by its dragger: no copy is made.
drag "$log" $((sx + 221)) $((sy + 150)) $((sx + 400)) $((sy + 280)) 1
wait_for 20 at_least "$log" "replicant-0001 at 179,219$" 1 || fail "the replicant did not move"
changes "224x64+$((sx + 179))+$((sy + 219))" || fail "the moved replicant does not run"
has_clockers "$shelf" 2 || fail "moving made a copy: $(clockers "$shelf") Clockers"
last_count_is "$log" "2 replicants" || fail "moving changed the count"

# The second one goes through its dragger's menu: its Clocker ends, the count follows.
menu $((sx + 300)) $((sy + 61)) 2 2
wait_for 20 last_count_is "$log" "1 replicant" || fail "the replicant was not removed"
wait_for 20 has_clockers "$shelf" 1 || fail "the removed replicant's Clocker still runs"
wait_for 20 has_window "Shelf: 1 replicant" || fail "the shelf's title does not follow the removal"

# The shelf resizes, but never so small that the moved clock (to 403,283) would stick out.
window=$(shelf_window)
xdotool windowsize "$window" 100 100
wait_for 20 size_is "Shelf: 1 replicant" "404 284" || fail "the shelf's least size is $(size_of "Shelf: 1 replicant")"
xdotool windowsize "$window" 620 410
wait_for 20 size_is "Shelf: 1 replicant" "620 410" || fail "the shelf did not grow: $(size_of "Shelf: 1 replicant")"

# Closed and started again without a place, it comes back as it was.
wmctrl -i -c "$window"
ended_well "$shelf" "the shelf closed after a removal"
store=$tmp/home/.config/morphodrome-shelf
cp "$store/window" "$tmp/first-window"
start_shelf 2
wait_for 20 at_least "$log" "replicant-0001 at 179,219$" 1 || fail "the restarted shelf did not rebuild the moved replicant"
wait_for 20 last_count_is "$log" "1 replicant" || fail "the restarted shelf does not count one replicant"
wait_for 20 has_window "Shelf: 1 replicant" || fail "the restarted shelf's window did not appear"
[ "$(origin_of "Shelf: 1 replicant")" = "$sx $sy" ] || fail "the shelf came back at $(origin_of "Shelf: 1 replicant"), not $sx $sy"
[ "$(size_of "Shelf: 1 replicant")" = "620 410" ] || fail "the shelf came back $(size_of "Shelf: 1 replicant") large"
wait_for 20 has_clockers "$shelf" 1 || fail "no Clocker thread in the restarted shelf"
changes "224x64+$((sx + 179))+$((sy + 219))" || fail "the restored replicant does not run"

# The replicant's menu opens its About box in the shelf.
windows_before=$(managed_windows "$shelf")
menu $((sx + 400)) $((sy + 280)) 1 2
wait_for 20 more_managed_windows "$shelf" "$windows_before" || fail "the replicant's About box did not open in the shelf"

# Moved, then ended by SIGTERM: the next start finds it where it was left.
xdotool windowmove "$(shelf_window)" 120 90
wait_for 20 origin_is "Shelf: 1 replicant" "120 90" || fail "the shelf did not move: $(origin_of "Shelf: 1 replicant")"
kill -TERM "$shelf"
ended_well "$shelf" "the shelf on SIGTERM"
start_shelf 3
wait_for 20 has_window "Shelf: 1 replicant" || fail "the shelf did not start after SIGTERM"
[ "$(origin_of "Shelf: 1 replicant")" = "120 90" ] || fail "after SIGTERM the shelf came back at $(origin_of "Shelf: 1 replicant")"

# A second shelf on the same store does not start: it would show this one's replicants too.
run "$bin/morphodrome-shelf" >"$tmp/second.log" 2>&1 &
second=$!
pids+=("$second")
wait_for 20 exited "$second" || fail "a second shelf on the same store started"
wait "$second"
second_status=$?
[ "$second_status" -eq 1 ] || fail "the second shelf ended with status $second_status"
grep -q "^morphodrome-shelf: another shelf already keeps the replicants of $tmp/home/.config/morphodrome-shelf$" \
  "$tmp/second.log" || fail "the second shelf did not say why: $(cat "$tmp/second.log")"

# Dragged from the shelf onto the desktop, another shelf with a store of its own, the
# replicant is copied there: the shelf keeps its own, and each keeps its copy after a restart.
window_shelf=$shelf window_log=$log
start_shelf 4 --desktop
desktop=$shelf
wait_for 20 at_least "$log" "0 replicants" 1 || fail "the desktop did not start"
wait_for 20 has_window "Shelf: 0 replicants" || fail "the desktop's window did not appear"
drag "$window_log" 520 370 1000 800 1
wait_for 20 at_least "$log" "replicant-0001 at 779,739$" 1 || fail "the desktop did not place the copy"
wait_for 20 last_count_is "$log" "1 replicant" || fail "the desktop does not count the copy"
wait_for 20 has_clockers "$desktop" 1 || fail "no Clocker thread for the copy on the desktop"
changes "224x64+779+739" || fail "the copy on the desktop does not run"
has_clockers "$window_shelf" 1 || fail "the shelf has $(clockers "$window_shelf") Clockers after the copy"
last_count_is "$window_log" "1 replicant" || fail "copying changed the shelf's count"

# A panel along the bottom takes 300 rows: the work area shrinks, the desktop with it, and the
# copy, which would now stick out, moves in.
start_panel 1280x300+0+724 "0, 0, 0, 300" "0,0,1280,724"
wait_for 20 at_least "$log" "replicant-0001 at 779,659$" 1 || fail "the copy did not move out from under the panel"

kill -TERM "$desktop" "$window_shelf"
ended_well "$desktop" "the desktop on SIGTERM"
ended_well "$window_shelf" "the shelf on SIGTERM after a copy"
start_shelf 5 --desktop
wait_for 20 at_least "$log" "replicant-0001 at 779,659$" 1 || fail "the restarted desktop lost the copy"
start_shelf 6
wait_for 20 at_least "$log" "replicant-0001 at 179,219$" 1 || fail "the restarted shelf lost its replicant"
wait_for 20 last_count_is "$log" "1 replicant" || fail "the restarted shelf does not count one replicant"

# Another program writes the shelf's files while it runs: an earlier frame, and another
# archive over its replicant. Neither the window nor the replicant changed since the start,
# so the quit keeps both.
wait_for 20 has_window "Shelf: 1 replicant" || fail "the last shelf's window did not appear"
cp "$tmp/first-window" "$store/window"
cp "$tmp/home/.config/morphodrome-desktop/replicant-0001" "$store/replicant-0001"
kill -TERM "$shelf"
ended_well "$shelf" "the last shelf on SIGTERM"
cmp -s "$tmp/first-window" "$store/window" || fail "the shelf's quit wrote over another program's frame"
cmp -s "$tmp/home/.config/morphodrome-desktop/replicant-0001" "$store/replicant-0001" \
  || fail "the shelf's quit wrote over another program's archive"
echo "PASS"
