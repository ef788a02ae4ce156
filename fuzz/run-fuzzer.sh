#!/usr/bin/env bash
# Builds the fuzz build with clang (the fuzzers under the address and undefined-behaviour
# sanitizers; tests and benchmarks off) and runs each fuzzer named, or all four, for the
# given number of seconds on a corpus seeded from fuzz/. A crash, a leak or a failed check
# leaves the input in fuzz/crash-NAME-* and fails the script.
#   fuzz/run-fuzzer.sh [-B BUILD_DIR] SECONDS [message|replicant|json|set_file ...]
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: fuzz/run-fuzzer.sh [-B BUILD_DIR] SECONDS [message|replicant|json|set_file ...]"
dir=build-fuzz
while getopts B: option; do
  case $option in
    B) dir=$OPTARG ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=${1:?$usage}
shift
all=(message replicant json set_file)
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${all[@]}")
for name in "${names[@]}"; do
  case " ${all[*]} " in
    *" $name "*) ;;
    *) echo "no fuzzer named $name; $usage" >&2; exit 2 ;;
  esac
done

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORPHODROME_FUZZ=ON -DMORPHODROME_TESTS=OFF -DMORPHODROME_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"

failed=0
for name in "${names[@]}"; do
  corpus=fuzz/corpus-$name
  log=$dir/fuzz/$name.log
  mkdir -p "$corpus"
  "$dir/fuzz/${name}_fuzz_seeds" "$corpus"
  # A unit that takes seconds is a hang, not a slow machine.
  if "$dir/fuzz/${name}_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="fuzz/crash-$name-" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name fuzzer: ${runs:-?} runs in ${seconds} s, $(find "$corpus" -type f | wc -l) inputs in $corpus"
  else
    tail -n 60 "$log" >&2
    echo "$name fuzzer FAILED (log: $log)" >&2
    failed=1
  fi
done
exit "$failed"
