#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build, the address and
# undefined-behaviour sanitizer build, the thread sanitizer build of the threaded parts, and
# the fuzz build, whose fuzzers each run for a few seconds from their seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  local ctest_args=("$@")
  cmake -S . -B "$dir" "${CMAKE_ARGS[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # A hang fails its test by name: a limit for any test that has none of its own (the
  # test helpers' default).
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" --timeout 180 \
    "${ctest_args[@]}"
}

echo "== normal build =="
# Tests and benchmarks on, also where scripts/run-clock.sh made the build without them.
CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORPHODROME_TESTS=ON -DMORPHODROME_BENCH=ON)
run_suite build

echo "== address and undefined-behaviour sanitizers =="
CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=Debug -DMORPHODROME_SANITIZE=ON -DMORPHODROME_BENCH=OFF)
run_suite build-asan

echo "== thread sanitizer (threaded parts) =="
CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=Debug -DMORPHODROME_TSAN=ON -DMORPHODROME_BENCH=OFF)
run_suite build-tsan -L threaded

echo "== fuzzers (clang; a few seconds each) =="
fuzz/run-fuzzer.sh -B build-fuzz 5
