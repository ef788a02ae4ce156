#!/usr/bin/env bash
# What the two libraries of the store give other programs: libprefs.so.1 exports the PREF
# functions and POLL_INTERVAL and nothing else, and loads no add-on; the program image
# exports those, the clock's connection to the store, the executable's entry point and the
# view class, and nothing else; libbe.so holds no second copy of the kits libprefs.so.1
# shares with it through libbe_base.so; and neither libprefs.so.1 nor the preferences tool
# needs a toolkit.
#   library-exports.sh LIBPREFS IMAGE LIBBE TOOL
set -euo pipefail
libprefs=$1 image=$2 libbe=$3 tool=$4
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

interface=(PREFBeginTransaction PREFDelete PREFDisposeApplicationCookie PREFDisposeDataCookie
PREFDisposeSet PREFDisposeSetCookie PREFEndTransaction PREFGetData PREFGetMessage PREFInit
PREFListApplications PREFListData PREFListSets PREFListen PREFLoadSet PREFReloadSet
PREFRemoveApp PREFRemoveSet PREFSaveSet PREFSetData PREFShutdown PREFVersion POLL_INTERVAL)

# Defined dynamic symbols without their versions; the version's own name left out.
exported() {
  nm -D --defined-only "$1" | awk '$2 != "A" { print $3 }' | sed 's/@.*//' | sort -u
}
words() {
  printf '%s\n' "$@" | sort -u
}

diff <(words "${interface[@]}") <(exported "$libprefs") >/dev/null \
  || fail "$libprefs exports other symbols than the interface (- missing, + extra):
$(diff <(words "${interface[@]}") <(exported "$libprefs") | grep '^[<>]' | sed 's/^</-/; s/^>/+/')"
# Symbol lists are taken whole before they are searched: grep -q stops reading at its first
# match, and nm, cut off, would fail the pipe.
defined=$(nm -D --defined-only "$libprefs")
grep -q ' PREFInit@@LIBPREFS_1$' <<<"$defined" \
  || fail "$libprefs does not version its interface as LIBPREFS_1"
# The store itself is the add-on: it never looks for one, so it can never bind to itself.
if grep -q -E ' (load_add_on|dlopen)(@|$)' <<<"$(nm -D --undefined-only "$libprefs")"; then
  fail "$libprefs loads add-ons"
fi

# The image: the same interface and its own names, then the view class alone.
own=$(exported "$image" | grep -v -E '^_Z' || true)
expected=$(words "${interface[@]}" gPrefs gSettings morphodrome_main)
[ "$own" = "$expected" ] || fail "$image exports other C names (- missing, + extra):
$(diff <(echo "$expected") <(echo "$own") | grep '^[<>]' | sed 's/^</-/; s/^>/+/')"
others=$(exported "$image" | grep -E '^_Z' | c++filt \
  | grep -v -E '^(MorphodromeView::|(vtable|typeinfo|typeinfo name) for MorphodromeView$)' \
  || true)
[ -z "$others" ] || fail "$image exports more than the view class: $(head -c 300 <<<"${others//$'\n'/ }")"
grep -q '^_ZN15MorphodromeView11InstantiateEP8BMessage$' <<<"$(exported "$image")" \
  || fail "$image does not export MorphodromeView::Instantiate"

copies=$(nm -D --defined-only -C "$libbe" | grep -E ' (BMessage::|create_sem|find_directory)' \
  | head -3 || true)
[ -z "$copies" ] || fail "$libbe holds its own copy of the display-less kits: $copies"

for binary in "$libprefs" "$tool"; do
  toolkit=$(ldd "$binary" | grep -o -E 'lib(Qt|X11|xcb|wayland|freetype|fontconfig)[^ ]*' || true)
  [ -z "$toolkit" ] || fail "$binary needs ${toolkit//$'\n'/ }"
done
[ $status = 0 ] && echo PASS
exit $status
