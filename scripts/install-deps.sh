#!/usr/bin/env bash
# Installs the Debian packages the project needs, but only those that are missing: with
# "build", what building the programs and running them needs (scripts/run-clock.sh); with
# "all" (the default), also what the tests, the benchmarks and the Debian packages need.
# Works as root, or through sudo for a normal user. Runs apt-get update at most once.
#   scripts/install-deps.sh [build|all]
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev qt6-wayland libwayland-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libpng-dev libxcb1-dev libncurses-dev
  librsvg2-bin
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth xdotool wmctrl openbox x11-apps x11-utils imagemagick hsetroot
  sway grim wtype
  faketime
  desktop-file-utils appstream man-db groff-base
  dpkg-dev file lintian strace
  debhelper autopkgtest diffoscope-minimal
  dbus at-spi2-core python3-pyatspi
  tmux tty-clock xterm
  libxcb-damage0-dev xtrace
  bash-completion
  shellcheck
  libglib2.0-bin hyperfine
  locales
)
case ${1:-all} in
  build) packages=("${build_packages[@]}") ;;
  all) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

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
