#!/usr/bin/env bash
# Runs shellcheck over every shell script of the checkout (the files git tracks and the new
# ones it does not ignore): those named *.sh or *.bash, those whose #! line names sh, bash,
# dash or ksh, and those that name their shell in a shellcheck directive, as sourced files
# and the bash completion do. The tree's .shellcheckrc has it follow the files a script
# sources. A finding that stays needs a directive that disables it, with the reason beside.
# Usage: check-shell-scripts.sh [SOURCE_DIR]; exits 1 and lists every finding, 77 when
# SOURCE_DIR is no git checkout.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 \
  || { echo "$0: needs a git checkout, to know which files are the source" >&2; exit 77; }
command -v shellcheck >/dev/null \
  || { echo "$0: no shellcheck (scripts/install-deps.sh installs it)" >&2; exit 1; }

shebang='^#![[:space:]]*[^[:space:]]*/(env[[:space:]]+)?(sh|bash|dash|ksh)([[:space:]]|$)'
scripts=() others=()
while IFS= read -r -d '' file; do
  # Tracked files deleted in the checkout are gone.
  [ -f "$file" ] || continue
  first=
  IFS= read -r first <"$file" || true
  if [[ $file == *.sh || $file == *.bash || $first =~ $shebang ]]; then
    scripts+=("$file")
  else
    others+=("$file")
  fi
done < <(git ls-files -z --cached --others --exclude-standard)
if [ ${#others[@]} -gt 0 ]; then
  while IFS= read -r -d '' file; do
    scripts+=("$file")
  done < <(grep -lIZ -E '^#[[:space:]]*shellcheck[[:space:]]+shell=' -- "${others[@]}")
fi
[ ${#scripts[@]} -gt 0 ] || { echo "$0: no shell script in $(pwd)" >&2; exit 1; }

shellcheck --format=gcc -- "${scripts[@]}" || exit 1
echo "shellcheck: no finding in ${#scripts[@]} scripts"
