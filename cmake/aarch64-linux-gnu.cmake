# Cross-build for 64-bit ARM Linux with Debian's GCC cross-compiler
# (g++-aarch64-linux-gnu):
#   cmake --preset arm64   (or -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)
# Programs built here run on an x86-64 machine under qemu-user, which CMake
# uses as the emulator of add_test and of the tests' commands.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(lp_arm64_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${lp_arm64_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${lp_arm64_triplet}-g++)
set(CMAKE_Fortran_COMPILER ${lp_arm64_triplet}-gfortran)
set(CMAKE_LIBRARY_ARCHITECTURE ${lp_arm64_triplet})

# The cross-compiler's own C library and runtime, and LP_TARGET_ROOT: a tree
# of the target's further libraries laid out as Debian installs them (the
# benchmarks need Google Benchmark, and Highway for its comparison; the column
# host needs Eigen). tools/arm64-check.sh unpacks Debian's arm64 packages
# there; a sysroot of an arm64 Debian serves as well. Without it the
# benchmarks and the column host are left out.
set(LP_TARGET_ROOT "" CACHE PATH "The target's further libraries (a Debian arm64 tree)")
set(CMAKE_FIND_ROOT_PATH /usr/${lp_arm64_triplet} ${LP_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator finds the target's dynamic loader and libraries under the
# cross-compiler's tree.
find_program(LP_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(LP_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LP_QEMU_AARCH64} -L /usr/${lp_arm64_triplet})
endif()
