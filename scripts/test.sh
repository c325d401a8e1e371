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

# Fuzzers: only the fuzz targets are built (clang, libFuzzer); each runs for a
# bounded time and a crash fails the run.
echo "== fuzz: configure and build"
cmake --preset fuzz >/dev/null
fuzzers=$(ninja -C build/fuzz -t targets all | sed -n 's/^\([A-Za-z0-9_]*_fuzz\): .*/\1/p' | sort -u)
fuzz_seconds=${OKEY_FUZZ_SECONDS:-60}
for target in $fuzzers; do
  cmake --build --preset fuzz -j "$jobs" --target "$target"
  binary=$(find build/fuzz -type f -name "$target" -perm -u+x | head -n 1)
  echo "== fuzzing $target for ${fuzz_seconds}s"
  corpus=$(mktemp -d)
  "$binary" -max_total_time="$fuzz_seconds" -max_len=8192 -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
  status=${PIPESTATUS[0]}
  rm -rf "$corpus"
  if [ "$status" -ne 0 ]; then
    echo "fuzzer $target failed" >&2
    exit 1
  fi
done
echo "== all tests passed"
