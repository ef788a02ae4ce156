#!/usr/bin/env bash
# The Debian packages, built once as scripts/build-package.sh builds them (without their
# tests): each package's files; libprefs1 with the library and its private platform library
# alone, its symbols file naming exactly what the library exports; the dependencies; the
# validators of the desktop files, metainfo and manual pages; lintian, clean but for the
# overrides, each with its reason; then, in private roots (scripts/in-private-root.sh), a
# C client built against libprefs-dev running with libprefs1 installed alone and Qt gone,
# and with every package installed the autopkgtests and the installed shelf taking the
# installed clock dragged onto it. Nothing is installed on this machine. The private roots
# need root (or sudo without a password); without, those checks are skipped (status 77).
#   package-test.sh OUT_DIR VERSION JOBS
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
out=$1 version=$2 jobs=$3
tmp=$(mktemp -d)
as_root=()
# The private roots' layers and the autopkgtests' output belong to root.
trap '"${as_root[@]}" rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
. "$here/tree-checks.sh"

DEB_BUILD_OPTIONS=nocheck "$top/scripts/build-package.sh" "$out" "$jobs" >"$tmp/build.log" 2>&1 \
  || { tail -n 100 "$tmp/build.log"; fail "the packages did not build"; }
changes=$(tail -n 1 "$tmp/build.log")
[ -f "$changes" ] || fail "no .changes file: $changes"
out=$(dirname "$changes")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=usr/lib/$multiarch

# The packages of the upload, less their debug symbols.
mapfile -t debs < <(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 }
  on && $5 ~ /\.deb$/ && $5 !~ /-dbgsym_/ { print $5 }' "$changes")
names=()
for deb in "${debs[@]}"; do names+=("${deb%%_*}"); done
diff <(cd "$here/packages" && printf '%s\n' * | sed "s/\\.txt$//" | LC_ALL=C sort) <(printf "%s\\n" "${names[@]}" | LC_ALL=C sort) \
  || fail "the packages built are not the ones listed in $here/packages (- missing, + extra)"
deb_of() { echo "$out/$(printf '%s\n' "${debs[@]}" | grep "^$1_")"; }
field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }
source_version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
[ "${source_version%-*}" = "$version" ] \
  || fail "debian/changelog's upstream version ${source_version%-*} is not the project's $version"

# Each package's files, links and empty directories, against its list.
for name in "${names[@]}"; do
  [ "$(field "$name" Version)" = "$source_version" ] || fail "$name has version $(field "$name" Version)"
  diff <(sed "s|^usr/lib/MULTIARCH/|$libdir/|" "$here/packages/$name.txt" | LC_ALL=C sort) \
    <(dpkg-deb --fsys-tarfile "$(deb_of "$name")" | tar -t | sed 's|^\./||; /^$/d' | awk '
      { entry[NR] = $0 }
      END {
        for (i = 1; i <= NR; i++) {
          if (entry[i] ~ /\/$/)
            for (j = 1; j <= NR; j++)
              if (j != i && index(entry[j], entry[i]) == 1) break
          if (entry[i] !~ /\/$/ || j > NR) print entry[i]
        }
      }' | LC_ALL=C sort) \
    || fail "$name's files are not the listed ones (- missing, + extra)"
done
dpkg-deb -c "$(deb_of libprefs1)" | grep -q '^drwxr-xr-x root/root .* \./var/lib/morphodrome/$' \
  || fail "libprefs1 has no root-owned /var/lib/morphodrome of mode 755"

root=$tmp/root
for name in "${names[@]}"; do dpkg-deb -x "$(deb_of "$name")" "$root"; done
grep -qa /var/lib/morphodrome "$root/$libdir/libprefs1/libbe_base.so" \
  || fail "the platform does not default to /var/lib/morphodrome"
check_search_paths "$root"
# One display-less platform, libprefs1's: the library, the image, libbe.so and the programs
# that need it all load that one.
platform=$root/$libdir/libprefs1/libbe_base.so
[ "$(find "$root" -name 'libbe_base.so*' | wc -l)" = 1 ] || fail "more than one libbe_base.so"
for file in "$root/$libdir/libprefs.so.1" "$root/$libdir"/morphodrome/*.so \
    "$root"/usr/bin/morphodrome-shelf "$root"/usr/bin/morphodrome-prefs; do
  found=$(ldd "$file" | awk '$1 == "libbe_base.so" { print $3 }')
  [ "$(realpath "$found")" = "$(realpath "$platform")" ] || fail "$file loads libbe_base.so from '$found'"
done
# Nothing names the directory the packages were built in.
built_in=$(grep -rla "$out" "$root") && fail "these name the build directory $out: $built_in"

# libprefs1's symbols file: the library's exported names exactly, each since the first
# version packaged; and its shlibs, libprefs1 of that version on.
first=$(dpkg-parsechangelog -l "$top/debian/changelog" --all -S Version | tail -n 1)
first=${first%-*}
library=$root/$libdir/libprefs.so.1
dpkg-deb -e "$(deb_of libprefs1)" "$tmp/control"
diff <(nm -D --defined-only "$library" | awk '{ name = $3; sub(/@@/, "@", name)
    if (name !~ /@/) name = name "@" name; print name }' | sort) \
  <(awk '/^ / { print $1 }' "$tmp/control/symbols" | sort) \
  || fail "the symbols file lists other names than libprefs.so.1 exports (- exported only, + listed only)"
wrong=$(awk '/^ / && $2 != first' first="$first" "$tmp/control/symbols")
[ -z "$wrong" ] || fail "symbols not of version $first: $wrong"
{ [ "$(grep -c '^[^ *]' "$tmp/control/symbols")" = 1 ] && grep -q '^libprefs\.so\.1 libprefs1 ' "$tmp/control/symbols"; } \
  || fail "the symbols file covers other libraries: $(grep '^[^ *]' "$tmp/control/symbols")"
[ "$(cat "$tmp/control/shlibs")" = "libprefs 1 libprefs1 (>= $first)" ] \
  || fail "libprefs1's shlibs: $(cat "$tmp/control/shlibs")"

# Dependencies: neither the store nor the two programs beside the clock need Qt or another
# package of this source but libprefs1, whose private library they share at its exact
# version; the clock has Qt's Wayland plugin.
depends_on() { field "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ *$//'; }
for name in libprefs1 morphodrome-term morphodrome-prefs; do
  depends_on "$name" | grep -iq 'qt' && fail "$name depends on Qt: $(field "$name" Depends)"
  ldd_out=$(for file in $(dpkg-deb -c "$(deb_of "$name")" | awk '/^-/ { print $6 }'); do
    readelf -h "$root/$file" >/dev/null 2>&1 && ldd "$root/$file"; done)
  grep -q 'libQt' <<<"$ldd_out" && fail "$name's binaries load Qt"
done
depends_on libprefs1 | grep -Eq '^(morphodrome|libprefs)' && fail "libprefs1 depends on its source's packages"
for name in morphodrome morphodrome-prefs libprefs-dev; do
  depends_on "$name" | grep -qx "libprefs1 (= $source_version)" || fail "$name does not depend on libprefs1 (= $source_version)"
done
depends_on morphodrome | grep -qx 'qt6-wayland' || fail "morphodrome does not depend on qt6-wayland"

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

# The licence of debian/copyright is the project's.
diff <(awk '{ line[NR] = $0 } /^License: Expat$/ { last = NR }
    END { for (i = last + 1; i <= NR; i++) { text = substr(line[i], 2); print text == "." ? "" : text } }' \
    "$top/debian/copyright") <(sed -n '5,$p' "$top/LICENSE") \
  || fail "debian/copyright's licence text is not LICENSE's"

# lintian, pedantic: no tag at all but those overridden, and every override with the
# comment above it that says why.
lintian --pedantic --display-info --display-experimental --show-overrides "$changes" \
  >"$tmp/lintian.log" 2>&1
cat "$tmp/lintian.log"
grep -q '^[EWIPX]: ' "$tmp/lintian.log" && fail "lintian reports tags"
grep -q '^O: ' "$tmp/lintian.log" || fail "lintian read no override"
for overrides in "$top"/debian/*.lintian-overrides "$top/debian/source/lintian-overrides"; do
  awk '/^[^#]/ && previous !~ /^# ./ { print FILENAME ": no reason above: " $0; bad = 1 }
    { previous = $0 } END { exit bad }' "$overrides" || fail "an override without its reason"
done

if [ "$(id -u)" != 0 ] && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
elif [ "$(id -u)" != 0 ]; then
  echo "SKIP: the private roots need root or sudo without a password"
  exit 77
fi

# A C client built against libprefs-dev (unpacked, found through its pkg-config file alone)
# runs in a root with libprefs1 installed alone and Qt's libraries removed.
devroot=$tmp/devroot
dpkg-deb -x "$(deb_of libprefs-dev)" "$devroot"
dpkg-deb -x "$(deb_of libprefs1)" "$devroot"
flags=$(PKG_CONFIG_PATH=$devroot/$libdir/pkgconfig pkg-config --cflags --libs libprefs) \
  || fail "pkg-config does not know libprefs in libprefs-dev"
read -ra flag_words <<<"$flags"
cc -std=c11 -Wall -Wextra -Werror -o "$tmp/prefs-client" "$here/prefs-client.c" \
  "$here/../prefs/CClient.c" "${flag_words[@]}" || fail "the C client did not build with: $flags"
cat >"$tmp/alone.sh" <<'EOF'
set -eu
deb=$1 client=$2 libdir=$3 scratch=$4
DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >/dev/null
rm -f /"$libdir"/libQt6*
others=$(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' 'morphodrome*' 'libprefs*' 2>/dev/null \
  | awk '$1 == "ii" && $2 != "libprefs1"')
[ -z "$others" ] || { echo "installed beside libprefs1: $others"; exit 1; }
ldd "$client" | grep -q libQt && { echo "the client loads Qt"; exit 1; }
env -i XDG_CONFIG_HOME="$scratch/client-settings" "$client"
EOF
output=$("${as_root[@]}" "$top/scripts/in-private-root.sh" "$tmp/alone-layers" \
  bash "$tmp/alone.sh" "$(deb_of libprefs1)" "$tmp/prefs-client" "$libdir" "$tmp" 2>&1)
[ "$output" = "round trip done" ] || fail "the client with libprefs1 alone: $output"

# Every package installed: the autopkgtests, then the shelf taking the dragged clock.
"${as_root[@]}" "$top/scripts/run-autopkgtests.sh" "$changes" "$tmp/autopkgtest" \
  "$here/../e2e/with-x-session.sh" "$here/../tools/shelf-e2e.sh" /usr/bin >"$tmp/autopkgtest.log" 2>&1
status=$?
sed -n '/@@@@ summary/,$p' "$tmp/autopkgtest.log"
[ "$status" = 0 ] || { cat "$tmp/autopkgtest.log"; fail "the autopkgtests or the installed shelf failed ($status)"; }
grep -Eq '^[a-z-]+ +PASS' "$tmp/autopkgtest.log" || fail "no autopkgtest passed"
grep -qx PASS "$tmp/autopkgtest.log" || fail "the installed shelf's test did not finish"
echo "PASS"
