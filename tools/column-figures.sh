#!/usr/bin/env bash
# Every figure of the column host's READMEs, taken again: one run of
# bench_column (steady, dynamic, residual, refit, factorisation benchmarks and
# the work-precision tables at 5, 10, 20 and 50 components) and one run of
# column_host at 20 and at 50 components with its pictures. Outputs go to
# examples/column/figures/: bench_column.txt, column<C>.txt and the SVGs.
# Take them on a quiet machine: the load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target column_host bench_column
out=examples/column/figures
bin=build/release/examples/column
mkdir -p "$out"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bin/bench_column" | tee "$out/bench_column.txt"
for c in 20 50; do
  "$bin/column_host" --components "$c" --repeat 3 --plots "$out/column$c" | tee "$out/column$c.txt"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
