#!/usr/bin/env bash
# The shell scripts' check on small checkouts of its own, each with the tree's .shellcheckrc:
# a finding in a script found by its name, its #! line or its shellcheck directive, tracked
# or new, must fail it, naming the file, and so must a checkout without a script; files that
# are no shell scripts, ignored or deleted files, a finding disabled by a directive and a
# function from a sourced file must pass.
set -euo pipefail
check=$1
rc=$(dirname "$check")/../.shellcheckrc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree

# A new checkout holding the .shellcheckrc and a .gitignore that ignores build/.
fresh() {
  rm -rf "$tree"
  mkdir "$tree"
  git -C "$tree" init -q
  cp "$rc" "$tree/.shellcheckrc"
  echo 'build/' >"$tree/.gitignore"
  git -C "$tree" add .shellcheckrc .gitignore
}
# plant FILE: FILE holds the standard input, new to git.
plant() {
  mkdir -p "$tree/$(dirname "$1")"
  cat >"$tree/$1"
}
# track FILE: FILE holds the standard input, added to git.
track() {
  plant "$1"
  git -C "$tree" add -f "$1"
}

# shellcheck disable=SC2016  # a planted script's text
unquoted='echo $1'
failures=0
# expect PASS|FAIL [FILE]: the check on the checkout as planted; a failure must name FILE
# where one is given.
expect() {
  local want=$1 file=${2:-} output status=0
  output=$("$check" "$tree" 2>&1) || status=$?
  if [ "$want" = FAIL ] \
    && { [ $status -ne 1 ] || { [ -n "$file" ] && ! grep -qF "$file:" <<<"$output"; }; }; then
    echo "not caught: ${file:-a checkout without a script} (status $status): $output"
    failures=$((failures + 1))
  elif [ "$want" = PASS ] && [ $status -ne 0 ]; then
    echo "wrongly refused (status $status): $output"
    failures=$((failures + 1))
  fi
}

# file | the lines above the finding, each planted alone in a checkout
while IFS='|' read -r file head; do
  fresh
  printf '%b%s\n' "$head" "$unquoted" | track "$file"
  expect FAIL "$file"
done <<'CASES'
tools/planted.sh|
tools/planted.bash|
debian/tests/planted|#!/bin/sh\n
bench/planted|#!/usr/bin/env bash\n
scripts/planted|#!/bin/bash -e\n
packaging/planted|#!/usr/bin/env dash\n
data/completion/planted|# bash completion\n# shellcheck shell=bash\n
CASES

fresh
track clean.sh <<'EOF'
#!/bin/sh
echo "$1"
EOF
printf '#!/bin/sh\n%s\n' "$unquoted" | plant new.sh
expect FAIL new.sh

fresh
echo "$unquoted" | track notes.txt
expect FAIL

fresh
track clean.sh <<'EOF'
#!/bin/sh
echo "$1"
EOF
echo "$unquoted" | track notes.txt
printf '#!/usr/bin/make -f\n\t%s\n' "$unquoted" | track debian/rules
echo "$unquoted" | plant build/generated.sh
echo "$unquoted" | track gone.sh
rm "$tree/gone.sh"
track words.sh <<'EOF'
#!/bin/sh
# shellcheck disable=SC2086  # the words of the arguments
echo $1
EOF
track tests/helpers.sh <<'EOF'
# shellcheck shell=bash
greet() { echo "hello $1"; }
EOF
track tests/user.sh <<'EOF'
#!/usr/bin/env bash
. "$(dirname "$0")/helpers.sh"
greet world
EOF
expect PASS

[ $failures -eq 0 ]
