#!/usr/bin/env bash
# Builds the Debian package: a build configured for /usr with Debian's compiler flags,
# installed and packed by CPack, with its dependencies computed from the binaries by
# dpkg-shlibdeps. Prints the package's path as its last line. Needs what
# scripts/install-deps.sh installs.
#   scripts/build-package.sh [BUILD_DIR [JOBS]]      (build-package/, all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
jobs=${2:-$(nproc)}

# Debian's hardening, without debug information: the package's binaries are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DMORPHODROME_TESTS=OFF -DMORPHODROME_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
ls "$(cd "$build" && pwd)"/*.deb
