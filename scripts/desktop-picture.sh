#!/usr/bin/env bash
# The README's picture of the desktop: morphodrome-shelf --desktop over a wallpaper drawn
# here, with two clocks dragged onto it from the running clock, one DeepPink and one
# CornflowerBlue. Runs inside tests/e2e/with-x-session.sh (make-readme-picture.sh starts it
# so). The clocks' wall clock stands still (faketime), so the picture is the same every run.
#   scripts/desktop-picture.sh BUILD_DIR OUT.png
set -u
build=$(cd "${1:?usage: desktop-picture.sh BUILD_DIR OUT.png}" && pwd)
out=${2:?usage: desktop-picture.sh BUILD_DIR OUT.png}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/tools/shelf-test-helpers.sh"

mkdir -p "$tmp/home/.config"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_RUNTIME_DIR=$tmp/runtime TZ=UTC
faketime=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -n 1)
[ -n "$faketime" ] || fail "no libfaketime (the Debian package faketime)"
# Started in the background only: exec leaves $! the program's own pid. Timers and sleeps
# keep their pace; only the time of day stands still.
still() {
  exec env DONT_FAKE_MONOTONIC=1 FAKETIME='2026-12-22 10:08:00' LD_PRELOAD="$faketime" \
    MORPHODROME_DRAG_TRACE=1 "$@"
}
has_window() { xwininfo -name "$1" >/dev/null 2>&1; }

convert -size 1280x1024 -define gradient:angle=135 gradient:'#264653-#e9c46a' -depth 8 \
  "$tmp/wallpaper.png"
hsetroot -center "$tmp/wallpaper.png" >/dev/null || fail "hsetroot could not set the wallpaper"

still "$build/morphodrome-shelf" --desktop >"$tmp/desktop.log" 2>&1 &
shelf=$!
log=$tmp/desktop.log
pids+=("$shelf")
wait_for 20 at_least "$log" "0 replicants" 1 || fail "the desktop did not start"

# The clock in each colour, dragged by its dragger onto the desktop.
clock_onto_desktop() {
  "$build/morphodrome-prefs" set x-vnd.korvane-Morphodrome settings numColor string "$1" >/dev/null
  still "$build/morphodrome" >"$tmp/clock.log" 2>&1 &
  local clock=$! cx cy
  pids+=("$clock")
  wait_for 20 has_window Morphodrome || fail "the clock's window did not appear"
  read -r cx cy <<<"$(xwininfo -name Morphodrome | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')"
  drag "$tmp/clock.log" $((cx + 221)) $((cy + 61)) $(($3 + 221)) $(($4 + 61)) 1
  wait_for 20 at_least "$log" "replicant-000$2 at $3,$4$" 1 || fail "the $1 clock did not land"
  kill -TERM "$clock"
  ended_well "$clock" "the clock"
}
clock_onto_desktop DeepPink 1 480 420
clock_onto_desktop CornflowerBlue 2 640 560

# Once the clocks have settled on their second, which never passes, the screen holds still.
area=800x400+240+300
still_now() { local first; first=$(checksum "$area"); sleep 1; [ "$(checksum "$area")" = "$first" ]; }
wait_for 20 still_now || fail "the desktop did not hold still"
import -window root -crop "$area" +repage -define png:exclude-chunks=date,time "$out"
kill -TERM "$shelf"
ended_well "$shelf" "the desktop"
