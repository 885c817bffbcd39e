#!/usr/bin/env bash
# Instructions per GPL2PF refit of an existing set, split into its four monitor
# calls (XRMON_VMTHRM and XRMON_LMTHMY, twice each) and everything else: the
# library's fit, conversions and change measure, and the host services it
# calls (options, stream description, work space, ideal gas, unit and order
# conversions). Counted by callgrind inside lp_bench_refits() of
# bench_params_refit, which runs REFITS refits of one call site and nothing
# else, so the counts do not depend on the machine's load.
#
#   tools/callgrind-refit.sh [build-dir] [refits] [components...]
#
# Defaults: build/release, 20 refits, 5 10 20 50 components. Needs valgrind
# and a built bench_params_refit (cmake --build --preset release --target
# bench_params_refit).
set -euo pipefail

build=${1:-build/release}
refits=${2:-20}
shift $(($# > 2 ? 2 : $#))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(5 10 20 50)

bench="$build/bench/bench_params_refit"
if [ ! -x "$bench" ]; then
  echo "callgrind-refit: $bench not built" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%10s %14s %14s %14s %8s\n' components "per refit" monitors rest "ratio"
for n in "${counts[@]}"; do
  out="$work/callgrind.$n"
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect=lp_bench_refits \
    "$bench" --refits "$refits" --components "$n" >/dev/null 2>"$work/valgrind.$n" || {
    cat "$work/valgrind.$n" >&2
    exit 1
  }
  callgrind_annotate --inclusive=yes "$out" 2>/dev/null | awk -v n="$n" -v r="$refits" '
    function count(s) { gsub(",", "", s); return s + 0 }
    # The summary lines only ("<count> (<share>)  <file>:<function> [<object>]"),
    # not the calls listed under annotated source lines.
    /=>/ { next }
    / [^ ]*:lp_bench_refits \[/ { total = count($1) }
    / [^ ]*:XRMON_(VMTHRM|LMTHMY) \[/ { monitors += count($1) }
    END {
      if (total == 0 || monitors == 0) { print "callgrind-refit: no counts for " n > "/dev/stderr"; exit 1 }
      printf "%10d %14.0f %14.0f %14.0f %8.3f\n", n, total / r, monitors / r, (total - monitors) / r,
             total / monitors
    }'
done
