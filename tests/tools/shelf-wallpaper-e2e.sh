#!/usr/bin/env bash
# The desktop over the wallpaper: inside an X session (with-x-session.sh), with a panel along
# the top, morphodrome-shelf --desktop shows its plain colour while no wallpaper is set; a
# clock dragged onto it runs there; a wallpaper set by a real setter (hsetroot) shows through
# wherever no replicant is, the part of it under the work area, and the desktop follows when
# it changes or goes. A secondary press on the empty desktop opens its menu: "About
# Morphodrome" opens an About box, and "Quit" ends the desktop with its replicant stored, so
# that a restart shows it again.
#   shelf-wallpaper-e2e.sh BUILD_DIR
set -u
bin=${1:?usage: shelf-wallpaper-e2e.sh BUILD_DIR}
. "$(dirname "$0")/shelf-test-helpers.sh"
has_window() { xwininfo -name "$1" >/dev/null 2>&1; }
start_desktop() {
  run "$bin/morphodrome-shelf" --desktop >"$tmp/desktop$1.log" 2>&1 &
  shelf=$!
  log=$tmp/desktop$1.log
  pids+=("$shelf")
  wait_for 20 at_least "$log" "replicants\?$" 1 || fail "the desktop did not start"
  wait_for 20 has_window "Shelf: $2" || fail "the desktop's window did not appear"
}

# The part of the work area (from 40 down) that the panel's decoration leaves uncovered, as
# ImageMagick geometry, and the replicant's rectangle in it.
top=100
work=1280x$((1024 - top))+0+$top
replicant_rect=
mask() { convert "$1" -crop "$work" +repage -fill black -draw "rectangle $replicant_rect" "$2"; }
# shows PICTURE: that part shows the screen-sized picture's pixels there, the replicant aside.
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
shows() {
  import -window root "$tmp/screen.png" 2>/dev/null || return 1
  mask "$tmp/screen.png" "$tmp/shown.png" && mask "$1" "$tmp/expected.png" &&
    [ "$(differing "$tmp/shown.png" "$tmp/expected.png")" = 0 ]
}
# replicant_covers PICTURE: in the replicant's rectangle almost no pixel is the picture's.
replicant_covers() {
  local rect; rect=225x65+$rx+$((ry + 40))
  convert "$tmp/screen.png" -crop "$rect" +repage "$tmp/replicant-shown.png"
  convert "$1" -crop "$rect" +repage "$tmp/replicant-under.png"
  awk -v n="$(differing "$tmp/replicant-shown.png" "$tmp/replicant-under.png")" \
    'BEGIN {exit !(n + 0 > 14000)}' 
}

# Pictures of the screen's size, made here: the plain desktop, and two wallpapers whose every
# row and column differ, so a part read from the wrong place shows.
convert -size 1280x1024 'xc:rgb(216,216,216)' -depth 8 "$tmp/plain.png"
convert -size 1024x1280 gradient:'#000000-#ff0000' -rotate -90 \
  \( -size 1280x1024 gradient:'#00ff00-#000000' \) -compose plus -composite -depth 8 \
  "$tmp/wallpaper1.png"
convert "$tmp/wallpaper1.png" -flop -negate -depth 8 "$tmp/wallpaper2.png"

start_panel 1280x40+0+0 "0, 0, 40, 0" "0,40,1280,984"
start_desktop 1 "0 replicants"
desktop=$shelf
replicant_rect="0,0 0,0"
wait_for 20 shows "$tmp/plain.png" || fail "without a wallpaper the desktop is not its plain colour"

# A clock dragged onto the desktop lands there and runs; the clock then goes, so that only
# the desktop is on the screen.
run "$bin/morphodrome" >"$tmp/clock.log" 2>&1 &
clock=$!
pids+=("$clock")
wait_for 20 has_window "Morphodrome" || fail "the clock's window did not appear"
read -r cx cy <<<"$(xwininfo -name Morphodrome | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')"
drag "$tmp/clock.log" $((cx + 221)) $((cy + 61)) 900 600 1
wait_for 20 at_least "$log" "replicant-0001 at " 1 || fail "the desktop did not take the clock"
read -r rx ry <<<"$(sed -n 's/.*replicant-0001 at \([0-9]*\),\([0-9]*\)$/\1 \2/p' "$log" | tail -n 1)"
replicant_rect="$rx,$((ry + 40 - top)) $((rx + 224)),$((ry + 40 - top + 64))"
wait_for 20 has_clockers "$desktop" 1 || fail "no Clocker thread for the clock on the desktop"
kill -TERM "$clock"
ended_well "$clock" "the clock"
wait_for 20 shows "$tmp/plain.png" || fail "around the replicant the desktop is not its plain colour"

# A wallpaper shows through wherever no replicant is; the replicant stays over it.
hsetroot -center "$tmp/wallpaper1.png" >/dev/null || fail "hsetroot could not set the wallpaper"
wait_for 20 shows "$tmp/wallpaper1.png" || fail "the wallpaper does not show through the desktop ($(differing "$tmp/shown.png" "$tmp/expected.png") pixels differ)"
replicant_covers "$tmp/wallpaper1.png" || fail "the wallpaper shows through the replicant"
changes "224x64+$rx+$((ry + 40))" || fail "the replicant does not run over the wallpaper"

# Another wallpaper: the desktop follows; taken away: the plain colour again.
hsetroot -center "$tmp/wallpaper2.png" >/dev/null || fail "hsetroot could not change the wallpaper"
wait_for 20 shows "$tmp/wallpaper2.png" || fail "the desktop did not follow the new wallpaper"
xprop -root -remove _XROOTPMAP_ID
xprop -root -remove ESETROOT_PMAP_ID
wait_for 20 shows "$tmp/plain.png" || fail "the desktop kept a wallpaper that was taken away"
hsetroot -center "$tmp/wallpaper1.png" >/dev/null || fail "hsetroot could not set the wallpaper again"
wait_for 20 shows "$tmp/wallpaper1.png" || fail "the desktop did not show the wallpaper set again"

# The desktop's menu, opened on the empty desktop: its About box.
menu 200 300 1 2
wait_for 20 has_window "About Morphodrome" || fail "the desktop's menu opened no About box"
wmctrl -c "About Morphodrome"
wait_for 20 eval '! has_window "About Morphodrome"' || fail "the About box did not close"

# Its Quit stores the replicant as it is (its file, which no longer holds an archive here, is
# written again) and ends the desktop; the next desktop shows the replicant where it was.
stored=$tmp/home/.config/morphodrome-desktop/replicant-0001
echo "not an archive" > "$stored"
menu 200 300 2 2
ended_well "$desktop" "the desktop, through its menu's Quit,"
[ "$(cat "$stored")" != "not an archive" ] || fail "the desktop's Quit did not store its replicant"
start_desktop 2 "1 replicant"
wait_for 20 at_least "$log" "replicant-0001 at $rx,$ry$" 1 || fail "the restarted desktop lost the replicant"
wait_for 20 has_clockers "$shelf" 1 || fail "no Clocker thread in the restarted desktop"
wait_for 20 shows "$tmp/wallpaper1.png" || fail "the restarted desktop does not show the wallpaper"
echo "PASS"
