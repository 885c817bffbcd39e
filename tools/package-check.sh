#!/usr/bin/env bash
# The installed package as a host's build sees it. Installs a configured and
# built tree (default build/plain) into a fresh prefix, the library alone
# first and then the stand-in host component, builds the example hosts against
# the installed tree with find_package and with pkg-config, and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/plain}")
prefix=$build/package-check/prefix
work=$build/package-check
rm -rf "$work"
mkdir -p "$work"

cmake --install "$build" --prefix "$prefix" >/dev/null
if find "$prefix" -name '*localprops_host*' | grep -q .; then
  echo "package-check: the stand-in host was installed without its component" >&2
  exit 1
fi
cmake --install "$build" --prefix "$prefix" --component host >/dev/null

echo "package-check: find_package(localprops COMPONENTS host)"
cmake -S examples -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake" -j 2
ctest --test-dir "$work/cmake" --output-on-failure

echo "package-check: pkg-config localprops-host"
pc_dir=$(dirname "$(find "$prefix" -name localprops.pc)")
lib_dir=$(dirname "$pc_dir")
export PKG_CONFIG_PATH=$pc_dir
include_dir=$(pkg-config --variable=includedir localprops)
# shellcheck disable=SC2046 # the flags are words
cc -std=c11 examples/c_host/c_host.c $(pkg-config --cflags --libs localprops-host) -lm \
  -o "$work/c_host"
LD_LIBRARY_PATH=$lib_dir "$work/c_host" >"$work/c_host.out"
tail -n 1 "$work/c_host.out"
if command -v gfortran >/dev/null; then
  mkdir -p "$work/modules"
  # shellcheck disable=SC2046
  gfortran -J "$work/modules" "$include_dir/localprops/localprops.f90" \
    "$include_dir/localprops_host/standin/standin.f90" examples/fortran_host/fortran_host.f90 \
    $(pkg-config --libs localprops-host) -o "$work/fortran_host"
  LD_LIBRARY_PATH=$lib_dir "$work/fortran_host" | tail -n 1
fi
echo "package-check: passed"
