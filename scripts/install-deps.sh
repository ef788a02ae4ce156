#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, but only those that are missing.
# Works as root, or through sudo for a normal user. Runs apt-get update at most once.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev qt6-wayland libwayland-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libpng-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xdotool wmctrl openbox x11-apps x11-utils imagemagick
  sway grim wtype
  librsvg2-bin
  desktop-file-utils appstream man-db groff-base
  dpkg-dev file lintian strace
  dbus at-spi2-core python3-pyatspi
  tmux tty-clock
  libxcb1-dev libxcb-damage0-dev xtrace
  bash-completion
  libglib2.0-bin hyperfine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing packages (${missing[*]}) and no sudo to install them; install them as root." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
