#!/usr/bin/env bash
# Runs a command inside a private X session: Xvfb on a free display number, a small window
# manager (openbox), and the command with DISPLAY pointing at it. Everything is torn down
# when the command ends; its exit status is returned.
#   with-x-session.sh COMMAND [ARGS...]
set -u

# Xvfb picks a free display number itself and reports it, so sessions started at the same
# time never share a display. It does not reset when its last client leaves, which the
# polls below would otherwise make it do again and again.
numfile=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -f "$numfile"
}
trap cleanup EXIT

# Deadlines are generous: on a loaded two-core machine the server and the window manager
# can take many seconds to come up.
for _ in $(seq 1 600); do [ -s "$numfile" ] && break; sleep 0.05; done
[ -s "$numfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(tr -d '[:space:]' < "$numfile")"

export DISPLAY=$display
for _ in $(seq 1 600); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $display" >&2; exit 1; }

start_wm() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
}
start_wm
# The window manager owns the screen once it has set its check window on the root and
# announced what it supports; the tests activate and close windows through it.
wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW'
}
for _ in $(seq 1 1200); do
  wm_ready && break
  # A window manager that gave up on a slow server is started again.
  kill -0 "$wm" 2>/dev/null || start_wm
  sleep 0.05
done
wm_ready || { echo "the window manager did not start on $display" >&2; exit 1; }

unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# No session bus: Qt's accessibility would otherwise have D-Bus start one by forking, and a
# fork in a threaded process can hang the child (seen with the address sanitizer).
export DBUS_SESSION_BUS_ADDRESS=disabled:
"$@"
