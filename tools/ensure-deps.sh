#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing, through
# sudo when not root. Sourced by tools/demo.sh and tools/test.sh; a stage that
# needs more names them in LP_EXTRA_PACKAGES (`LP_EXTRA_PACKAGES="mingw-w64
# wine64" source ...`; libhwy-dev for the one benchmark that compares Google
# Highway). The README lists these packages: keep the two in step.
# clang and clang-format serve CI's sanitizer, fuzz and format stages,
# libeigen3-dev and libsuitesparse-dev (KLU) the column host, binutils the
# export-table test's nm.
# shellcheck disable=SC2206 # the extra packages are words
lp_packages=(cmake ninja-build g++ clang clang-format libgtest-dev libbenchmark-dev libeigen3-dev
  libsuitesparse-dev binutils gfortran pkgconf ${LP_EXTRA_PACKAGES:-})
lp_missing=()
for pkg in "${lp_packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || lp_missing+=("$pkg")
done
if ((${#lp_missing[@]})); then
  echo "installing: ${lp_missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${lp_missing[@]}"
fi
