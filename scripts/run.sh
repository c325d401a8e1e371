#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. Extra arguments
# go to okey101 (for example --headless --frames 60, or --config FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target okey101
exec build/default/app/okey101 "$@"
