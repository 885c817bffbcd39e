#!/usr/bin/env bash
# The main job: builds the library and the stand-in host, then runs the demo on
# its embedded default stream.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target lpdemo
exec ./build/release/tools/lpdemo "$@"
