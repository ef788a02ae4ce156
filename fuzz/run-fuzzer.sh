#!/usr/bin/env bash
# Builds the message fuzzer with clang (address and undefined-behaviour sanitizers) and runs
# it for the given number of seconds on a corpus seeded with valid messages.
#   fuzz/run-fuzzer.sh SECONDS [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run-fuzzer.sh SECONDS [BUILD_DIR]}
dir=${2:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORPHODROME_FUZZ=ON -DMORPHODROME_TESTS=OFF -DMORPHODROME_BENCH=OFF >/dev/null
cmake --build "$dir" --target message_fuzzer message_fuzz_seeds -j"$(nproc)"

corpus=fuzz/corpus-message
mkdir -p "$corpus"
"$dir/fuzz/message_fuzz_seeds" "$corpus"
"$dir/fuzz/message_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=fuzz/crash- "$corpus"
