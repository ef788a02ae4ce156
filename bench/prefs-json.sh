#!/usr/bin/env bash
# The preferences tool's JSON at scale: a dump of COUNT values (300000 unless set; strings,
# integers, booleans and doubles in turn) loaded into a set with `morphodrome-prefs load`,
# then written back with `dump --json`, each as a whole process, ROUNDS times (3 unless
# set). Prints the wall time and the peak resident memory of each run beside the dump's
# size, and checks that the dump written equals the one loaded. Saves do not wait for the
# disk (PREFS_SYNC=0), so that the figures are the tool's own.
#   bench/prefs-json.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
count=${COUNT:-300000}
rounds=${ROUNDS:-3}
tool=$build/morphodrome-prefs
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "$build/prefs-json-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config PREFS_SYNC=0
unset POLL_INTERVAL LIBRARY_PATH
mkdir -p "$XDG_CONFIG_HOME"

# The layout dump --json writes, so that the round trip can be compared byte for byte.
awk -v count="$count" 'BEGIN {
  printf "{\n  \"format\": \"morphodrome-prefs 1\",\n  \"values\": ["
  for (i = 0; i < count; i++) {
    printf "%s", (i > 0 ? ",\n    " : "\n    ")
    name = sprintf("key%06d", i)
    kind = i % 4
    if (kind == 0)
      printf "{\"name\": \"%s\", \"type\": \"string\", \"value\": \"text %d\", \"size\": %d}", \
        name, i, length("text " i) + 1
    else if (kind == 1)
      printf "{\"name\": \"%s\", \"type\": \"int32\", \"value\": %d}", name, i * 7 - 100000
    else if (kind == 2)
      printf "{\"name\": \"%s\", \"type\": \"bool\", \"value\": %s}", name, (i % 8 == 2 ? "true" : "false")
    else
      printf "{\"name\": \"%s\", \"type\": \"double\", \"value\": 0.5, \"bits\": \"0x3fe0000000000000\"}", name
  }
  printf "\n  ]\n}\n"
}' >"$work/values.json"
size=$(stat -c %s "$work/values.json")
awk -v count="$count" -v size="$size" \
  'BEGIN { printf "%d values, %.1f MB of JSON\n", count, size / 1e6 }'

# Runs the command with its standard output into $output, and prints its figures.
measure() {
  local what=$1 output=$2; shift 2
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$output"
  read -r seconds kilobytes <"$work/time"
  awk -v what="$what" -v s="$seconds" -v kb="$kilobytes" -v size="$size" \
    'BEGIN { printf "%-5s %6.2f s  peak %7.1f MB (%.1f times the dump)\n", what, s,
      kb * 1024 / 1e6, kb * 1024 / size }'
}

for _ in $(seq "$rounds"); do
  measure load /dev/null "$tool" load x-bench-json values "$work/values.json"
  measure dump "$work/dumped.json" "$tool" dump x-bench-json values --json
  cmp -s "$work/values.json" "$work/dumped.json" \
    || { echo "the dump differs from the values loaded" >&2; exit 1; }
done
