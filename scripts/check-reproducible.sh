#!/usr/bin/env bash
# Builds the packages of one commit twice, as scripts/build-package.sh builds them, in two
# directories of different names and depths, with SOURCE_DATE_EPOCH from the changelog and
# another time zone, locale and umask for each, and checks that the two builds made the
# same bytes: every .deb (the debug symbols' included), the .dsc and the upstream tarball.
# For a file that differs, diffoscope says how. Two full builds: not part of the test suite.
# DEB_BUILD_OPTIONS is passed on (nocheck: without the tests).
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
(umask 002; TZ=Pacific/Chatham LC_ALL=C scripts/build-package.sh "$second" "$jobs" "$commit") \
  >"$tmp/second.log" 2>&1 || { tail -n 50 "$tmp/second.log"; echo "the second build failed" >&2; exit 1; }

files() { (cd "$1" && ls -- *.deb *.dsc *.orig.tar.*); }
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
