#!/usr/bin/env bash
# The installed package as a host's build sees it. Installs a configured and
# built tree (default build/plain) into a fresh prefix, the library alone
# first and then the stand-in host component, then builds against the
# installed tree only and runs, without LD_LIBRARY_PATH (the run-path must
# find the libraries):
#   - the example hosts with find_package, and the README's C++ snippet with
#     find_package and no language standard of its own (the targets carry it);
#   - with pkg-config: the C example host, a C program that calls only the
#     library's exports (the link order must keep the stand-in under
#     --as-needed), the README's C and C++ snippets, and the Fortran example
#     host with both interface modules as the .pc files name them;
#   - the library's public headers as C11 and as C++17.
set -euo pipefail
cd "$(dirname "$0")/.."
unset LD_LIBRARY_PATH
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

# The README's snippets, exactly as it shows them (the fenced block after a
# "<!-- snippet: NAME -->" line).
snippet() {
  awk -v mark="<!-- snippet: $1 -->" '
    $0 == mark { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' README.md >"$work/$1"
  [ -s "$work/$1" ] || { echo "package-check: README has no snippet $1" >&2; exit 1; }
}
snippet first_call.c
snippet first_call.cpp
# A program that calls only the library's exports: nothing of the stand-in
# keeps it on the link line but the library's own needs.
cat >"$work/units_only.c" <<'C'
#include <stdint.h>
#include <stdio.h>

#include "localprops/units.h"

int main(void) {
  const double celsius = 25.0;
  const int32_t to_si = 1, metric = 1;
  const double kelvin = GPTEMP(&celsius, &to_si, &metric);
  printf("units_only: 25 C = %.2f K\n", kelvin);
  return kelvin > 298.14 && kelvin < 298.16 ? 0 : 1;
}
C

echo "package-check: find_package(localprops COMPONENTS host)"
cmake -S examples -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake" -j 2
ctest --test-dir "$work/cmake" --output-on-failure
# The C++ snippet without a language standard of its own (the host target
# brings C++20), and the C program with the stand-in named first.
mkdir -p "$work/cxx"
cp "$work/first_call.cpp" "$work/units_only.c" "$work/cxx/"
cat >"$work/cxx/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(first_call LANGUAGES C CXX)
find_package(localprops 0.1 REQUIRED COMPONENTS host)
add_executable(first_call_cxx first_call.cpp)
target_link_libraries(first_call_cxx PRIVATE localprops::localprops localprops::host)
add_executable(units_only units_only.c)
target_link_libraries(units_only PRIVATE localprops::host localprops::localprops)
CMAKE
cmake -S "$work/cxx" -B "$work/cxx/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_EXE_LINKER_FLAGS=-Wl,--as-needed >/dev/null
cmake --build "$work/cxx/build"
"$work/cxx/build/first_call_cxx"
"$work/cxx/build/units_only"

echo "package-check: pkg-config localprops-host"
pc_dir=$(dirname "$(find "$prefix" -name localprops.pc)")
export PKG_CONFIG_PATH=$pc_dir
include_dir=$(pkg-config --variable=includedir localprops)
as_needed=-Wl,--as-needed # this GCC's default; said here for any other
# shellcheck disable=SC2046 # the flags are words
cc -std=c11 $as_needed examples/c_host/c_host.c $(pkg-config --cflags --libs localprops-host) -lm \
  -o "$work/c_host"
"$work/c_host" >"$work/c_host.out"
tail -n 1 "$work/c_host.out"
# shellcheck disable=SC2046
cc -std=c11 $as_needed "$work/units_only.c" $(pkg-config --cflags --libs localprops-host) \
  -o "$work/units_only"
"$work/units_only"
# shellcheck disable=SC2046
cc -std=c11 $as_needed "$work/first_call.c" $(pkg-config --cflags --libs localprops-host) \
  -o "$work/first_call_c"
"$work/first_call_c"
# shellcheck disable=SC2046
c++ -std=c++20 $as_needed "$work/first_call.cpp" $(pkg-config --cflags --libs localprops-host) \
  -o "$work/first_call_cpp"
"$work/first_call_cpp"

echo "package-check: public headers as C11 and C++17"
for header in "$include_dir"/localprops/*.h; do
  name=$(basename "$header")
  echo "#include \"localprops/$name\"" >"$work/header.cpp"
  c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$include_dir" "$work/header.cpp"
  [ "$name" = handlers.h ] && continue # C++ classes by design
  echo "#include \"localprops/$name\"" >"$work/header.c"
  cc -std=c11 -Wall -Wextra -Werror -fsyntax-only -I"$include_dir" "$work/header.c"
done

if command -v gfortran >/dev/null; then
  echo "package-check: gfortran with the installed interface modules"
  mkdir -p "$work/modules"
  # shellcheck disable=SC2046
  gfortran -J "$work/modules" $as_needed "$(pkg-config --variable=fortran_module localprops)" \
    "$(pkg-config --variable=standin_fortran_module localprops-host)" \
    examples/fortran_host/fortran_host.f90 $(pkg-config --libs localprops-host) \
    -o "$work/fortran_host"
  "$work/fortran_host" | tail -n 1
  # A host of its own links the library alone: its module compiles by itself.
  gfortran -J "$work/modules" -c "$(pkg-config --variable=fortran_module localprops)" \
    -o "$work/localprops_module.o"
fi
echo "package-check: passed"
