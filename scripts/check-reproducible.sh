#!/usr/bin/env bash
# Builds the packages of one commit twice and checks that both builds made the same bytes
# in every .deb, the debug symbols' included. The first build is scripts/build-package.sh's;
# the second is a build daemon's, of the binaries alone from the first's source package,
# unpacked in another directory, of another name and depth, with another time zone, locale
# and umask. Both take SOURCE_DATE_EPOCH from the changelog. For a file that differs,
# diffoscope says how. Two full builds: not part of the test suite. DEB_BUILD_OPTIONS is
# passed on (nocheck: without the tests).
#   scripts/check-reproducible.sh [COMMIT [JOBS]]      (HEAD, all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
jobs=${2:-$(nproc)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

SOURCE_DATE_EPOCH=$(git show "$commit:debian/changelog" | dpkg-parsechangelog -l - -S Timestamp)
export SOURCE_DATE_EPOCH
first=$tmp/a
second=$tmp/build-two/in/a/deeper/directory
echo "Building $commit in $first and in $second"
(umask 022; TZ=UTC LC_ALL=C.UTF-8 scripts/build-package.sh "$first" "$jobs" "$commit") \
  >"$tmp/first.log" 2>&1 || { tail -n 50 "$tmp/first.log"; echo "the first build failed" >&2; exit 1; }
dsc=$(ls "$first"/*.dsc)
mkdir -p "$second"
cp "$first"/*.orig.tar.* "$second/"
(umask 002; cd "$second" && dpkg-source -x "$dsc" source && cd source \
  && TZ=Pacific/Chatham LC_ALL=C DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$jobs" \
    dpkg-buildpackage -us -uc -b) \
  >"$tmp/second.log" 2>&1 || { tail -n 50 "$tmp/second.log"; echo "the second build failed" >&2; exit 1; }

files() { (cd "$1" && ls -- *.deb); }
diff <(files "$first") <(files "$second") || { echo "the builds made other files" >&2; exit 1; }
status=0
while read -r file; do
  if cmp -s "$first/$file" "$second/$file"; then
    echo "same:   $(sha256sum "$first/$file" | cut -c1-16)  $file"
  else
    echo "differ: $file"
    diffoscope --no-progress "$first/$file" "$second/$file" || true
    status=1
  fi
done < <(files "$first")
if [ "$status" = 0 ]; then echo "reproducible: every file is the same"; else echo "NOT reproducible"; fi
exit "$status"
