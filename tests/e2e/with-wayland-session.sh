#!/usr/bin/env bash
# Runs a command beside a private Wayland compositor and no X server: sway on its headless
# backend (one output of 1280x800, no input devices, drawn by pixman, the pointer hidden when
# it holds still, as it is drawn into the output's pictures), with WAYLAND_DISPLAY
# naming its socket by path and SWAYSOCK its command socket. sway refuses to run as root:
# run as root, this script starts it as nobody, and the command, run as root still, reaches
# its sockets by path. Everything is torn down when the command ends; its exit status is
# returned, or 77 (skipped) when sway or grim is not installed.
#   with-wayland-session.sh COMMAND [ARGS...]
set -u

for tool in sway swaymsg grim; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

dir=$(mktemp -d)
compositor=$dir/compositor
mkdir -m 0700 "$compositor"
mkdir -m 0700 "$dir/client"
cat >"$dir/sway.config" <<'EOF'
xwayland disable
output HEADLESS-1 resolution 1280x800 position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
seat * hide_cursor 100
EOF
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$compositor"
  chmod 0755 "$dir"
  chmod 0644 "$dir/sway.config"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

"${as_user[@]}" env -i PATH="$PATH" HOME="$compositor" XDG_RUNTIME_DIR="$compositor" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$dir/sway.config" >"$dir/sway.log" 2>&1 &
sway=$!
cleanup() {
  kill "$sway" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

socket() { (cd "$compositor" 2>/dev/null && printf '%s\n' *) | grep -m1 "$1"; }
# Deadlines are generous: on a loaded two-core machine the compositor can take a while.
ready() {
  [ -n "$(socket '^wayland-[0-9]*$')" ] && [ -n "$(socket '^sway-ipc\..*\.sock$')" ] &&
    SWAYSOCK="$compositor/$(socket '^sway-ipc\..*\.sock$')" swaymsg -t get_outputs 2>/dev/null |
      grep -q HEADLESS-1
}
for _ in $(seq 1 600); do
  ready && break
  kill -0 "$sway" 2>/dev/null || break
  sleep 0.05
done
ready || { echo "sway did not start:"; cat "$dir/sway.log"; exit 1; }

WAYLAND_DISPLAY="$compositor/$(socket '^wayland-[0-9]*$')"
SWAYSOCK="$compositor/$(socket '^sway-ipc\..*\.sock$')"
export WAYLAND_DISPLAY SWAYSOCK
export XDG_RUNTIME_DIR="$dir/client"
unset DISPLAY QT_QPA_PLATFORM
# No session bus, as in the X sessions: Qt's accessibility would have D-Bus start one.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# sway draws what decoration there is: Qt's own would set up EGL, whose Mesa driver leaves
# allocations at exit that the address sanitizer cannot tell from ours.
export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
"$@"
