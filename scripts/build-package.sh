#!/usr/bin/env bash
# Builds the Debian source package and its binary packages with dpkg-buildpackage, from a
# copy of this checkout's files as they are now (those git tracks and new ones it does not
# ignore), or of COMMIT's, so that nothing built lands in the checkout. The upstream tarball
# is the same files without debian/. DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on
# (nocheck in either: the tests are neither built nor run). Prints the .changes file's path
# as its last line. Needs what scripts/install-deps.sh installs.
#   scripts/build-package.sh [OUT_DIR [JOBS [COMMIT]]]      (build-package/, all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-package}
jobs=${2:-$(nproc)}
commit=${3:-}
git rev-parse --is-inside-work-tree >/dev/null 2>&1 \
  || { echo "$0: needs a git checkout, to know which files are the source" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
copy=$out/copy
mkdir "$copy"
if [ -n "$commit" ]; then
  git archive "$commit" | tar -xf - -C "$copy"
else
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    # Tracked files deleted in the checkout are gone from the source too.
    if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
  done | tar --null -T - -cf - | tar -xf - -C "$copy"
fi
changelog=$copy/debian/changelog
source=$(dpkg-parsechangelog -l "$changelog" -S Source)
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version%-*}
tree=$out/$source-$upstream
mv "$copy" "$tree"
# Modes as git keeps them, whatever the umask, and the changelog's time: the tarballs and
# the packages hold them, so a build from this copy equals one from the source package.
chmod -R u+rwX,go=rX "$tree"
epoch=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
find "$tree" -exec touch --no-dereference --date="@$epoch" {} +

# The same bytes for the same files: names sorted, owners fixed.
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
  --exclude="$source-$upstream/debian" -C "$out" -cf - "$source-$upstream" \
  | gzip -9n >"$out/${source}_$upstream.orig.tar.gz"

options=${DEB_BUILD_OPTIONS:-}
profiles=${DEB_BUILD_PROFILES:-}
if [[ " $options $profiles " == *" nocheck "* ]]; then
  options="$options nocheck" profiles="$profiles nocheck"
fi
(cd "$tree" && DEB_BUILD_OPTIONS="$options parallel=$jobs" DEB_BUILD_PROFILES="$profiles" \
  dpkg-buildpackage -us -uc)
ls "$out/${source}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
