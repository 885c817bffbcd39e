# Cross-build for Windows x86-64 with Debian's mingw-w64 toolchain:
#   cmake --preset mingw   (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
# Programs built here run on Linux under Wine, which CMake uses as the
# emulator of add_test and of the tests' commands.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers of the posix thread model: GCC 12's libstdc++ has std::mutex
# (which GoogleTest needs) only there. Its thread library is linked in
# statically like the rest of the runtime.
set(lp_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${lp_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${lp_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${lp_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${lp_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC's runtime (libgcc, libstdc++, winpthread) is linked into every DLL and
# program, so that a host ships localprops.dll with no runtime DLL of GCC's
# beside it; what remains are system DLLs (KERNEL32, msvcrt) and the host's.
# A DLL without a module-definition file (the stand-in host) exports all its
# symbols, but none of those archives': the runtime stays private to each DLL.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
# Windows x64 keeps the stack 16-byte aligned only, and GCC may still spill
# 32- and 64-byte vectors with aligned moves: the assembler makes every such
# move an unaligned one, which costs nothing on aligned data.
# The C programs print with the C99 formats that the C++ parts get anyway.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move -D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

find_program(LP_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(LP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LP_WINE})
endif()
