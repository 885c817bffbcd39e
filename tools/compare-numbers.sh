#!/usr/bin/env bash
# Compares the C example host's "<label> <value>" lines from another build
# (OTHER, its output) with the x86-64 Linux build's (the release preset's,
# built when missing), number by number, within a relative tolerance:
#   tools/compare-numbers.sh TAG TOLERANCE "under Wine" build/mingw/c_host.wine.txt
# TAG starts the summary line; the third argument names the other build in
# the messages. The Linux build's output is written beside OTHER.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=$1 tolerance=$2 where=$3 other=$4
reference=$(dirname "$other")/c_host.linux.txt
linux_host=build/release/examples/c_host_example
[ -x "$linux_host" ] || {
  cmake --preset release >/dev/null
  cmake --build --preset release --target c_host_example
}
"$linux_host" >"$reference"
awk -v tag="$tag" -v tolerance="$tolerance" -v where="$where" '
  function abs(v) { return v < 0 ? -v : v }
  NR == FNR { label[FNR] = $1; value[FNR] = $2; lines = FNR; next }
  {
    if ($1 != label[FNR]) { printf "line %d: %s %s, %s on x86-64 Linux\n", FNR, $1, where, label[FNR]; bad++; next }
    if ($2 == value[FNR]) next
    scale = abs(value[FNR]) > abs($2) ? abs(value[FNR]) : abs($2)
    if (abs($2 - value[FNR]) > worst * scale) worst = abs($2 - value[FNR]) / scale
    if (abs($2 - value[FNR]) > tolerance * scale) {
      printf "%s: %s %s, %s on x86-64 Linux\n", $1, $2, where, value[FNR]; bad++
    } else {
      rounded++
    }
  }
  END {
    if (FNR != lines) { printf "%d lines %s, %d on x86-64 Linux\n", FNR, where, lines; bad++ }
    printf "%s: typical road, %d numbers, %d differ in the last digits (at most %.2g relative), %d beyond %g\n", tag, lines, rounded, worst, bad, tolerance
    exit bad > 0
  }' "$reference" "$other"
