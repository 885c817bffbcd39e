#!/usr/bin/env bash
# The whole test suite (GCC release build).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j "$(nproc)"
