#!/usr/bin/env bash
# The main job: builds the library and the stand-in host, then runs the demo on
# its embedded default stream. A picture path given on the command line is
# taken from where the user stands, not from the clone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  source tools/ensure-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target lpdemo
)
exec "$root/build/release/tools/lpdemo" "$@"
