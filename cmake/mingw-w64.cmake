# Cross-compiles vank for 64-bit Windows with MinGW-w64 from a Linux host.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# On Debian the compilers come from g++-mingw-w64-x86-64-posix and
# gcc-mingw-w64-x86-64-posix. The -posix variants are used because only they have
# std::thread and std::mutex, which GoogleTest needs. Another prefix can be given with
# -DMINGW_PREFIX=i686-w64-mingw32 (with the matching Debian packages).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT MINGW_PREFIX)
  set(MINGW_PREFIX x86_64-w64-mingw32)
endif()
# Try-compile projects re-read this file; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_PREFIX)

# Prefer the -posix compilers; fall back to the plain names on systems (e.g. MSYS2 or other
# distributions) whose only MinGW compiler already uses the posix thread model.
find_program(MINGW_CC NAMES ${MINGW_PREFIX}-gcc-posix ${MINGW_PREFIX}-gcc)
find_program(MINGW_CXX NAMES ${MINGW_PREFIX}-g++-posix ${MINGW_PREFIX}-g++)
find_program(MINGW_RC NAMES ${MINGW_PREFIX}-windres windres)
if(NOT MINGW_CC OR NOT MINGW_CXX OR NOT MINGW_RC)
  message(FATAL_ERROR "MinGW-w64 not found (${MINGW_PREFIX}-gcc-posix, -g++-posix, -windres); "
                      "on Debian: apt-get install g++-mingw-w64-x86-64-posix "
                      "gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64")
endif()
set(CMAKE_C_COMPILER ${MINGW_CC})
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
set(CMAKE_RC_COMPILER ${MINGW_RC})

# Headers and libraries come from the MinGW sysroot only; programs (the build's own tools)
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static link, so that vank.exe and the test programs need none of MinGW's DLLs
# (libstdc++, libgcc_s, libwinpthread) next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run under Wine when ctest is used in the cross build (scripts/test_windows.sh
# runs them directly instead). A wrapper can be given on the command line.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(MINGW_WINE NAMES wine wine64)
  if(MINGW_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${MINGW_WINE})
  endif()
endif()
