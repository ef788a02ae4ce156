# Checks shared by the install and package tests, on an installed tree: sourced, with
# fail() defined by the caller.
# shellcheck shell=bash

# The files of the tree under PREFIX_DIR, relative to it, against installed-files.txt with
# LIBDIR replaced.
check_files() {
  local prefix=$1 libdir=$2 here
  here=$(dirname "${BASH_SOURCE[0]}")
  diff <(sed "s|^LIBDIR/|$libdir/|" "$here/installed-files.txt" | sort) \
    <(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) \
    || fail "the files under $prefix are not the ones to install (- missing, + extra)"
}

# Every library search path of the tree's programs and libraries is relative to the file
# itself, so that the tree runs wherever it lies.
check_search_paths() {
  local root=$1 file paths
  while IFS= read -r file; do
    readelf -h "$file" >/dev/null 2>&1 || continue
    readelf -d "$file" | grep -q '(RPATH)' && fail "$file has an RPATH"
    paths=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    for path in ${paths//:/ }; do
      # shellcheck disable=SC2016  # the loader's $ORIGIN, as written
      [[ $path == '$ORIGIN'* ]] || fail "$file searches $path"
    done
  done < <(find "$root" -type f)
}

# The programs of the tree at ROOT/bin answer, the face tool renders a face and the terminal
# clock prints a frame.
check_programs_run() {
  local bin=$1/bin version=$2 scratch=$3 program
  for program in morphodrome morphodrome-shelf morphodrome-face morphodrome-term \
      morphodrome-prefs; do
    [ "$(env -i "$bin/$program" --version)" = "$program $version" ] \
      || fail "$bin/$program --version"
  done
  env -i "$bin/morphodrome-face" --time 09:59:59 --frame 5 "$scratch/face.png" \
    || fail "the face tool did not render"
  file -b "$scratch/face.png" | grep -q '^PNG image data, 225 x 65' \
    || fail "the face tool wrote no 225 x 65 PNG: $(file -b "$scratch/face.png")"
  # Its settings in the scratch directory, not in the user's.
  env -i HOME="$scratch" "$bin/morphodrome-term" --once --size 80x24 >"$scratch/frame.txt" \
    || fail "the terminal clock printed no frame"
  [ "$(wc -l <"$scratch/frame.txt")" = 24 ] \
    || fail "the terminal clock's frame is not 24 lines: $(wc -l <"$scratch/frame.txt")"
}

# The preferences tool of the tree at ROOT/bin sets and gets a value in settings of its own.
check_prefs_tool() {
  local bin=$1/bin scratch=$2 value
  env -i XDG_CONFIG_HOME="$scratch/tool-settings" "$bin/morphodrome-prefs" set x-app s k int32 5 \
    || fail "the installed morphodrome-prefs did not set"
  value=$(env -i XDG_CONFIG_HOME="$scratch/tool-settings" "$bin/morphodrome-prefs" get x-app s k)
  [ "$value" = 5 ] || fail "the installed morphodrome-prefs got '$value'"
}

# A C program built with pkg-config alone (and EXTRA_FLAGS) against the tree at ROOT
# (libraries in LIBDIR) stores and loads a value, and prints no line of the clock's start-up.
check_c_client() {
  local root=$1 libdir=$2 scratch=$3 extra=${4:-} here flags output
  here=$(dirname "${BASH_SOURCE[0]}")
  flags=$(PKG_CONFIG_PATH=$root/$libdir/pkgconfig pkg-config --cflags --libs libprefs) \
    || fail "pkg-config does not know libprefs in $root"
  local -a extra_words flag_words
  read -ra extra_words <<<"$extra"
  read -ra flag_words <<<"$flags"
  cc -std=c11 -Wall -Wextra -Werror "${extra_words[@]}" -o "$scratch/prefs-client" \
    "$here/prefs-client.c" "$here/../prefs/CClient.c" "${flag_words[@]}" \
    || fail "the C client did not build with: $flags"
  output=$(env -i XDG_CONFIG_HOME="$scratch/client-settings" LD_LIBRARY_PATH="$root/$libdir" \
    "$scratch/prefs-client" 2>&1) || fail "the C client failed: $output"
  [ "$output" = "round trip done" ] || fail "the C client printed: $output"
}
