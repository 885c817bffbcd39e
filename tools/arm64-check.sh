#!/usr/bin/env bash
# 64-bit ARM Linux under emulation. Cross-builds with Debian's GCC
# cross-compiler (preset arm64): the library, the stand-in host, the tests
# (GoogleTest built from Debian's sources), the C, Fortran and column hosts
# and the benchmarks. Then, under qemu-user: the whole CTest suite (nothing
# left out), a check in the tests' reports that the AdvSIMD path was the one
# chosen and that the bit-identity tests passed on it, and the C example
# host's numbers compared with the x86-64 build's.
set -euo pipefail
cd "$(dirname "$0")/.."
LP_EXTRA_PACKAGES="g++-aarch64-linux-gnu gfortran-aarch64-linux-gnu qemu-user-static googletest \
  python3" source tools/ensure-deps.sh

# The target's Google Benchmark and Highway (for the benchmarks) and Eigen (for
# the column host), from Debian's packages for arm64 unpacked into a tree of
# the build's own: nothing of the target's is installed on the machine, but
# apt must know the architecture to fetch them.
root=$PWD/build/arm64-root
target_packages=(libbenchmark-dev:arm64 libbenchmark1debian:arm64 libhwy-dev:arm64 libhwy1:arm64
  libeigen3-dev)
if [ ! -f "$root/.complete" ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo_cmd dpkg --add-architecture arm64
    $sudo_cmd apt-get update -qq
  fi
  downloads=$(mktemp -d "${TMPDIR:-/tmp}/localprops-arm64.XXXXXX")
  # As root apt fetches as its own user, which must be able to write there.
  [ "$(id -u)" -ne 0 ] || chown _apt "$downloads"
  # Lists older than the architecture (or than the packages) are renewed once.
  fetch() { (cd "$downloads" && apt-get download -qq "${target_packages[@]}"); }
  fetch || { $sudo_cmd apt-get update -qq && fetch; }
  rm -rf "$root" && mkdir -p "$root"
  for deb in "$downloads"/*.deb; do dpkg-deb -x "$deb" "$root"; done
  rm -rf "$downloads"
  touch "$root/.complete"
fi

cmake --preset arm64 -DLP_TARGET_ROOT="$root" >/dev/null
cmake --build --preset arm64

# The emulator finds the target's loader and libraries in the cross tree
# (CTest's commands get it from the toolchain file; this is for the rest).
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu
reports=$PWD/build/arm64/gtest-reports
rm -rf "$reports"
GTEST_OUTPUT=xml:$reports/ ctest --preset arm64 -j 2 --output-on-failure

# The AdvSIMD path was the one chosen, and the bit-identity tests ran on it
# and passed.
python3 - "$reports/test_eval.xml" <<'PY'
import sys
import xml.etree.ElementTree as tree
cases = {case.get("name"): case for case in tree.parse(sys.argv[1]).iter("testcase")}
def passed(name):
    case = cases.get(name)
    return case is not None and case.get("status") == "run" and case.find("failure") is None
chosen = cases.get("TheWidestPathTheMachineRunsIsChosen")
path = {p.get("name"): p.get("value") for p in chosen.iter("property")} if chosen is not None else {}
names = ["TheWidestPathTheMachineRunsIsChosen", "FusedPathsGiveTheSameBitsOnEveryMachine",
         "EveryFusedPathGivesTheSameBits", "LogOnEveryFusedPathGivesTheSameBits",
         "KValueLoopIsTheSameOnEveryFusedPath", "MixtureLoopMatchesTheFormulaOnEveryPath"]
if path.get("chosen_path") != "neon" or not all(passed(n) for n in names):
    sys.exit(f"arm64-check: chosen path {path.get('chosen_path')}; the identity tests not all passed")
print("arm64-check: the AdvSIMD path was chosen, and the identity tests passed on it")
PY

# The typical road gives the x86-64 build's numbers to rounding: contraction
# is off on both, so only the C libraries' exp, log and pow may differ in the
# last bit, which the fitted pressure slope magnifies (see wine-check.sh).
qemu-aarch64-static build/arm64/examples/c_host_example </dev/null >build/arm64/c_host.arm64.txt
bash tools/compare-numbers.sh arm64-check 1e-10 "on AArch64" build/arm64/c_host.arm64.txt
echo "arm64-check: passed"
