#!/usr/bin/env bash
# scripts/run-clock.sh says that there is no display before it installs or builds anything,
# and goes on to install when there is one. It runs from a copy whose install-deps.sh only
# notes that it was called and stops there, so nothing is installed or built.
#   run-clock-test.sh RUN_CLOCK_SCRIPT
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
mkdir "$tmp/scripts"
cp "$1" "$tmp/scripts/run-clock.sh"
cat >"$tmp/scripts/install-deps.sh" <<'EOF'
#!/bin/sh
echo "$*" >"$(dirname "$0")/../installed"
exit 3
EOF
chmod +x "$tmp/scripts/install-deps.sh"

# environment | exit status | installs
while read -r environment expected installs; do
  rm -f "$tmp/installed"
  # shellcheck disable=SC2086  # the case's variable assignments, a word each
  env -i PATH="$PATH" $environment "$tmp/scripts/run-clock.sh" >"$tmp/out" 2>"$tmp/err"
  got=$?
  [ "$got" = "$expected" ] || fail "$environment: exit status $got, not $expected: $(cat "$tmp/err")"
  if [ "$installs" = yes ]; then
    [ "$(cat "$tmp/installed" 2>/dev/null)" = build ] \
      || fail "$environment: did not install the build's packages alone"
  else
    [ ! -e "$tmp/installed" ] || fail "$environment: installed before saying there is no display"
    grep -q 'No display' "$tmp/err" || fail "$environment: said: $(cat "$tmp/err")"
  fi
  [ ! -e "$tmp/build" ] || fail "$environment: made a build directory"
done <<'EOF'
HOME=/nonexistent 1 no
DISPLAY=:97 3 yes
WAYLAND_DISPLAY=wayland-7 3 yes
QT_QPA_PLATFORM=offscreen 3 yes
EOF
[ "$status" = 0 ] && echo PASS
exit "$status"
