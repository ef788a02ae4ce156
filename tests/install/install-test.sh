#!/usr/bin/env bash
# The build installed as a user installs it: into a prefix of the test's own, and with
# DESTDIR. Every path the install writes lies inside; the tree holds what it should, its
# programs search their libraries relative to themselves, and once the tree is moved
# elsewhere its programs still answer, the face tool renders, the preferences tool and a C
# program built with pkg-config alone use the installed libprefs, and the installed shelf
# takes the clock dragged from the installed clock on a private X server.
#   install-test.sh BUILD_DIR LIBDIR LOCALSTATEDIR COMMON_SETTINGS_DIRECTORY VERSION
#     [C_CLIENT_FLAGS]
set -u
build=$(cd "$1" && pwd) libdir=$2 localstatedir=$3 common=$4 version=$5 client_flags=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
. "$here/tree-checks.sh"

# What the command (an install) writes, traced: the paths of every call that succeeded in
# making, changing or removing a file.
written_paths() {
  rm -f "$tmp"/trace.*
  strace -ff -qq -o "$tmp/trace" -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir,chmod,fchmodat,chown,fchownat,lchown,utimensat,utimes,truncate \
    "$@" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "the install failed: $*"; }
  cat "$tmp"/trace.* | awk '
    / = -1 / { next }
    /^(open|openat)\(/ && !/O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/ { next }
    # A link'"'"'s target is not written, only the link.
    /^symlink(at)?\(/ { sub(/"[^"]*"/, "") }
    { while (match($0, /"[^"]*"/)) { print substr($0, RSTART + 1, RLENGTH - 2); $0 = substr($0, RSTART + RLENGTH) } }'
}

# Only the tree, and the list of what was installed that CMake keeps in the build tree.
check_written_inside() {
  local inside=$1 outside
  outside=$(grep -v -e "^$inside\(/\|$\)" -e "^$build/install_manifest.txt$" "$tmp/written")
  [ -z "$outside" ] || fail "the install wrote outside $inside:
$outside"
  [ -s "$tmp/written" ] || fail "the trace saw nothing written"
}

check_common_directory() {
  [ -d "$1" ] || fail "no common settings directory $1"
  [ "$(stat -c %a "$1")" = 755 ] || fail "$1 has mode $(stat -c %a "$1")"
  [ -z "$(ls -A "$1")" ] || fail "$1 is not empty"
}

prefix=$tmp/prefix
written_paths cmake --install "$build" --prefix "$prefix" >"$tmp/written"
check_written_inside "$prefix"
check_files "$prefix" "$libdir"
check_common_directory "$prefix/$localstatedir/lib/morphodrome"
check_search_paths "$prefix"

# DESTDIR: the configured prefix, under it.
destdir=$tmp/destdir
DESTDIR=$destdir written_paths cmake --install "$build" >"$tmp/written"
check_written_inside "$destdir"
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
check_files "$destdir$configured" "$libdir"
check_common_directory "$destdir$common"

moved=$tmp/moved/elsewhere
mkdir -p "$tmp/moved"
mv "$prefix" "$moved"
check_programs_run "$moved" "$version" "$tmp"
check_prefs_tool "$moved" "$tmp"
check_c_client "$moved" "$libdir" "$tmp" "$client_flags"
"$here/../e2e/with-x-session.sh" "$here/../tools/shelf-e2e.sh" "$moved/bin" \
  || fail "the installed shelf did not take the installed clock"
echo "PASS"
