#!/usr/bin/env bash
# The shelf as the desktop: inside an X session (with-x-session.sh), a panel takes the top of
# the screen, then morphodrome-shelf --desktop must cover the rest (the window manager's
# work area) and follow it when it changes, carry the desktop's EWMH hints, and stay below a
# window that comes later. Its
# store holds things that are no replicants: it must say why for each, and show up anyway.
#   shelf-desktop-e2e.sh BUILD_DIR
set -u
build=${1:?usage: shelf-desktop-e2e.sh BUILD_DIR}
. "$(dirname "$0")/shelf-test-helpers.sh"
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_DATA_DIRS=$tmp/data
export XDG_RUNTIME_DIR=$tmp/runtime MORPHODROME_IMAGE_REGISTRY=$build/image-registry
export LSAN_OPTIONS=$lsan_options
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
window_named() { xdotool search --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y "," w "," h}'
}

# A panel along the top: its strut shrinks the work area the desktop must cover.
start_panel 1280x40+0+0 "0, 0, 40, 0" "0,40,1280,984"

# Named like stored replicants: a FIFO (which must not hang the start), garbage, a directory
# and a link elsewhere.
store=$XDG_CONFIG_HOME/morphodrome-desktop
mkdir -p "$store" "$store/replicant-0003"
mkfifo "$store/replicant-0001"
printf 'no archive' >"$store/replicant-0002"
ln -s /etc/passwd "$store/replicant-0004"
refusals=(
  "replicant-0001: not read: it is not a regular file"
  "replicant-0002: damaged archive: the bytes are not a flattened message (B_NOT_A_MESSAGE)"
  "replicant-0003: not read: it is not a regular file"
  "replicant-0004: not read: it is a symbolic link"
)

"$build/morphodrome-shelf" --desktop >"$tmp/desktop.log" 2>&1 &
shelf=$!
pids+=("$shelf")
wait_for 20 at_least "$tmp/desktop.log" "0 replicants" 1 || fail "the desktop shelf did not start"
wait_for 20 has_window '^Shelf: 0 replicants$' || fail "the desktop's window did not appear"
for refusal in "${refusals[@]}"; do
  grep -qxF "morphodrome-shelf: $store/$refusal" "$tmp/desktop.log" || fail "no refusal: $refusal"
done
desktop=$(window_named '^Shelf: 0 replicants$')
covers_work_area() { [ "$(geometry_of "$desktop")" = "$(work_area)" ]; }
wait_for 20 covers_work_area || fail "the desktop covers $(geometry_of "$desktop"), not the work area $(work_area)"

# The hints as the window manager keeps them: the type, every state it supports, and all
# desktops.
types=$(xprop -id "$desktop" _NET_WM_WINDOW_TYPE)
[[ "$types" == *"= _NET_WM_WINDOW_TYPE_DESKTOP"* ]] || fail "window type: $types"
supported=$(xprop -root _NET_SUPPORTED)
has_states() {
  local states; states=$(xprop -id "$desktop" _NET_WM_STATE)
  for state in STICKY BELOW SKIP_TASKBAR SKIP_PAGER; do
    if [[ "$supported" == *"_NET_WM_STATE_$state"* && "$states" != *"_NET_WM_STATE_$state"* ]]; then
      return 1
    fi
  done
}
wait_for 20 has_states || fail "states: $(xprop -id "$desktop" _NET_WM_STATE)"
[ "$(xprop -id "$desktop" _NET_WM_DESKTOP)" = "_NET_WM_DESKTOP(CARDINAL) = 4294967295" ] ||
  fail "desktop: $(xprop -id "$desktop" _NET_WM_DESKTOP)"

# A window that comes later is stacked above it, and activating the desktop keeps it below.
xlogo -geometry 200x200+300+300 -name later >"$tmp/later.log" 2>&1 &
pids+=("$!")
wait_for 20 has_window '^later$' || fail "the later window did not appear"
later=$(window_named '^later$')
stacked_below() {
  local order; order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr ',' '\n')
  local d l
  d=$(grep -n -x "$(printf '0x%x' "$desktop")" <<<"$order" | cut -d: -f1)
  l=$(grep -n -x "$(printf '0x%x' "$later")" <<<"$order" | cut -d: -f1)
  [ -n "$d" ] && [ -n "$l" ] && [ "$d" -lt "$l" ]
}
wait_for 20 stacked_below || fail "stacking: $(xprop -root _NET_CLIENT_LIST_STACKING)"
xdotool windowactivate "$desktop" 2>/dev/null
wait_for 20 stacked_below || fail "activated, the desktop rose: $(xprop -root _NET_CLIENT_LIST_STACKING)"

# The panel grows, as one that starts after the desktop would: the desktop follows the work area.
set_strut "0, 0, 80, 0" "0,80,1280,944"
wait_for 20 covers_work_area || fail "the desktop stayed at $(geometry_of "$desktop"), not the work area $(work_area)"

# SIGTERM ends it as its close box would.
kill -TERM "$shelf"
wait_for 20 exited "$shelf" || fail "the desktop did not end on SIGTERM"
wait "$shelf"
status=$?
[ "$status" -eq 0 ] || fail "the desktop ended with status $status"
echo "PASS"
