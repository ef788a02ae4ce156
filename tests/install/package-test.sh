#!/usr/bin/env bash
# The Debian package, built as scripts/build-package.sh builds it: what it holds, the
# dependencies computed for it, the validators of its desktop files, metainfo and manual
# pages, lintian, apt's view of installing it, and its programs run from the package
# unpacked into a temporary root, the shelf taking a dragged clock under X. Nothing is
# installed on this machine.
#   package-test.sh PACKAGE_BUILD_DIR VERSION JOBS
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$1 version=$2 jobs=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
. "$here/tree-checks.sh"

"$here/../../scripts/build-package.sh" "$build" "$jobs" >"$tmp/build.log" 2>&1 \
  || { cat "$tmp/build.log"; fail "the package did not build"; }
deb=$(tail -n 1 "$tmp/build.log")
[ -f "$deb" ] || fail "no package: $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = morphodrome ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version)"
[ "$(field Maintainer)" = "Morphodrome developers <morphodrome@korvane.com>" ] \
  || fail "maintainer $(field Maintainer)"
echo "Depends: $(field Depends)"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
check_files "$root/usr" "lib/$multiarch"
[ -z "$(cd "$root" && find . -type f | grep -v '^\./usr/')" ] || fail "files outside /usr"
dpkg-deb -c "$deb" | grep -q '^drwxr-xr-x root/root .* \./var/lib/morphodrome/$' \
  || fail "no root-owned /var/lib/morphodrome of mode 755"
grep -qa /var/lib/morphodrome "$root/usr/lib/$multiarch/morphodrome/libbe_base.so" \
  || fail "the platform does not default to /var/lib/morphodrome"
check_search_paths "$root"

# Each library a binary needs, other than the package's own, comes from a package the
# computed Depends names.
depends=" $(field Depends | sed 's/([^)]*)//g; s/,/ /g') "
owner_of() {
  dpkg -S "$1" 2>/dev/null || dpkg -S "${1#/usr}" 2>/dev/null || dpkg -S "/usr$1" 2>/dev/null
}
while IFS= read -r file; do
  readelf -h "$file" >/dev/null 2>&1 || continue
  for soname in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$file" | awk -v name="$soname" '
      $2 == "=>" && $1 == name { print $3 }
      $2 != "=>" { base = $1; sub(/.*\//, "", base); if (base == name) print $1 }')
    [ -n "$path" ] || fail "$file needs $soname, which cannot be found"
    [[ $path == "$root"/* ]] && continue
    owner=$(owner_of "$(realpath -s "$path")" | sed -n '1s/:.*//p')
    [ -n "$owner" ] || fail "no package holds $path"
    [[ $depends == *" $owner "* ]] || fail "$file needs $path of $owner, which Depends lacks"
  done
done < <(find "$root" -type f)
[[ $depends != *morphodrome* && $depends != *libbe* ]] || fail "Depends names its own libraries"
# Qt's plugins are loaded, not linked: that of X comes with Qt's GUI library, Wayland's not.
[[ $depends == *" qt6-wayland "* ]] || fail "Depends lacks qt6-wayland, Qt's Wayland plugin"

# The validators: each must pass without a word beyond AppStream's notes.
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
metainfo=$root/usr/share/metainfo/com.korvane.Morphodrome.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lacks release $version"
for size in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/com.korvane.Morphodrome.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
done
grep -q '^<svg ' "$root/usr/share/icons/hicolor/scalable/apps/com.korvane.Morphodrome.svg" \
  || fail "the scalable icon is no SVG"
for program in "$root"/usr/bin/*; do
  page=$root/usr/share/man/man1/$(basename "$program").1.gz
  [ -f "$page" ] || fail "no manual page for $(basename "$program")"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $page: $warnings"
done
lintian --pedantic --display-info "$deb" >"$tmp/lintian.log" 2>&1
cat "$tmp/lintian.log"
! grep -q '^E:' "$tmp/lintian.log" || fail "lintian reports errors"

apt-get install --simulate "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt cannot install the package"; }
grep -q '^Inst morphodrome ' "$tmp/apt.log" || { cat "$tmp/apt.log"; fail "apt would not install it"; }

check_programs_run "$root/usr" "$version" "$tmp"
check_prefs_tool "$root/usr" "$tmp"
check_c_client "$root/usr" "lib/$multiarch" "$tmp"
"$here/../e2e/with-x-session.sh" "$here/../tools/shelf-e2e.sh" "$root/usr/bin" \
  || fail "the packaged shelf did not take the packaged clock"
echo "PASS"
