#!/usr/bin/env bash
# Installs what is missing, builds every preset CI checks and runs all tests:
# the default build, AddressSanitizer+UBSan, ThreadSanitizer, and the fuzzers
# for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
jobs=$(nproc)

passed=0
failed=0
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_preset() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" -DOKEY_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  local status=0
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$logs/$preset.txt" || status=$?
  local total bad
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$logs/$preset.txt" | tail -n 1)
  bad=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$logs/$preset.txt" | tail -n 1)
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
  if [ "$status" -ne 0 ]; then
    echo "tests: $passed passed, $((failed > 0 ? failed : 1)) failed"
    exit "$status"
  fi
}

run_preset default
run_preset asan
run_preset tsan

# Fuzzers: only the fuzz targets are built (clang, libFuzzer); each runs for a
# bounded time and a crash fails the run.
echo "== fuzz: configure and build"
cmake --preset fuzz >/dev/null
fuzzers=$(ninja -C build/fuzz -t targets all | sed -n 's/^\(okey_[A-Za-z0-9_]*_fuzz\): phony$/\1/p' | sort -u)
fuzz_seconds=${OKEY_FUZZ_SECONDS:-60}
for target in $fuzzers; do
  cmake --build --preset fuzz -j "$jobs" --target "$target"
  binary=$(find build/fuzz -type f -name "$target" -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "fuzzer $target was not built" >&2; exit 1; }
  echo "== fuzzing $target for ${fuzz_seconds}s"
  corpus=$(mktemp -d)
  if ! "$binary" -max_total_time="$fuzz_seconds" -max_len=8192 -rss_limit_mb=2048 "$corpus" >"$logs/$target.txt" 2>&1; then
    tail -n 80 "$logs/$target.txt"
    rm -rf "$corpus"
    echo "fuzzer $target failed" >&2
    echo "tests: $passed passed, 1 failed"
    exit 1
  fi
  tail -n 2 "$logs/$target.txt"
  rm -rf "$corpus"
  passed=$((passed + 1))
done
echo "== all tests passed"
echo "tests: $passed passed, $failed failed"
