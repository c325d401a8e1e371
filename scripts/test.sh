#!/usr/bin/env bash
# Installs what is missing, builds every preset CI checks and runs all tests:
# the default build, AddressSanitizer+UBSan, and the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
jobs=$(nproc)

run_preset() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" -DOKEY_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
}

run_preset default
run_preset asan

# Fuzzers: each runs for a bounded time; a crash fails the run.
echo "== fuzz: configure and build"
cmake --preset fuzz -DOKEY_WERROR=ON >/dev/null
cmake --build --preset fuzz -j "$jobs"
fuzz_seconds=${OKEY_FUZZ_SECONDS:-60}
shopt -s nullglob
for fuzzer in build/fuzz/*/*_fuzzer build/fuzz/*/*/*_fuzzer; do
  [ -x "$fuzzer" ] || continue
  echo "== fuzzing $(basename "$fuzzer") for ${fuzz_seconds}s"
  corpus=$(mktemp -d)
  "$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
echo "== all tests passed"
