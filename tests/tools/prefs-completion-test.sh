#!/usr/bin/env bash
# The bash completion of morphodrome-prefs, in bash with bash-completion loaded, against
# sets the tool made: commands, options, types, and the applications, sets and keys the tool
# lists, spaces in names included.
#   prefs-completion-test.sh COMPLETION_FILE TOOL_DIRECTORY
set -u
completion=$1 tools=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/user COMMON_SETTINGS_DIRECTORY=$tmp/common PATH=$tools:$PATH
unset POLL_INTERVAL LIBRARY_PATH

# shellcheck source=/dev/null  # bash-completion's own, not ours to check
. /usr/share/bash-completion/bash_completion
# shellcheck source=../../data/completion/morphodrome-prefs
. "$completion"

{ morphodrome-prefs set x-app prefs "key one" int32 1 &&
  morphodrome-prefs set x-app prefs key2 bool true &&
  morphodrome-prefs set x-app other k bool true &&
  morphodrome-prefs set x-app other "k*" bool true &&
  morphodrome-prefs set y-app shared k int8 1 --common; } || { echo "FAIL: the tool"; exit 1; }

# The completions of the line's last word, sorted and joined by commas.
completions() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _morphodrome_prefs
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd, -
}

# Beside a file that a name read as a pattern would match.
mkdir "$tmp/here"
: >"$tmp/here/k1"
cd "$tmp/here" || exit 1

status=0
expect() {
  local wanted=$1 got
  shift
  got=$(completions "$@")
  if [ "$got" != "$wanted" ]; then
    echo "FAIL: $* gave '$got', not '$wanted'"
    status=1
  fi
}

expect "get" morphodrome-prefs g
expect "remove-app,remove-set" morphodrome-prefs remove-
expect "x-app" morphodrome-prefs get ""
expect "y-app" morphodrome-prefs sets --common ""
expect "other,prefs" morphodrome-prefs get x-app ""
expect "shared" morphodrome-prefs list --common y-app ""
expect "key one,key2" morphodrome-prefs get x-app prefs ""
expect "key one" morphodrome-prefs delete x-app prefs "key "
expect "k,k*" morphodrome-prefs get x-app other ""
expect "uint16,uint32,uint64,uint8" morphodrome-prefs set x-app prefs k ui
expect "" morphodrome-prefs set x-app prefs k int32 ""
expect "--common,--help,--json" morphodrome-prefs dump x-app prefs --
expect "--help" morphodrome-prefs remove-app -
# After --, and for words of one dash, the arguments count as the tool counts them.
expect "key one,key2" morphodrome-prefs get -- x-app prefs ""
expect "uint16,uint32,uint64,uint8" morphodrome-prefs set x-app prefs -- -k ui
expect "uint16,uint32,uint64,uint8" morphodrome-prefs set x-app prefs -k ui
expect "" morphodrome-prefs get x-app prefs -- --c
expect "" morphodrome-prefs get nobody ""
# Completing read nothing into being.
[ ! -e "$tmp/user/_LP_nobody" ] || { echo "FAIL: completion made an application"; status=1; }
[ $status = 0 ] && echo PASS
exit $status
