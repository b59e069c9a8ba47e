# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread and
# std::chrono), run under Wine. With QT_WINDOWS_PREFIX naming a Qt 6 kit for MinGW (64-bit,
# shared), everything builds; without it only the parts that need no Qt (BENCH_CORE_ONLY).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QT_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(WINE NAMES wine wine64)
if(WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
endif()

if(QT_WINDOWS_PREFIX)
  # Qt's DLLs bring the C++ runtime DLLs they were built with; the programs share them.
  list(APPEND CMAKE_PREFIX_PATH ${QT_WINDOWS_PREFIX})
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
else()
  # One self-contained .exe each: no runtime DLLs to find under Wine or on a user's machine.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  set(BENCH_CORE_ONLY ON CACHE BOOL "Build only the parts that need no Qt" FORCE)
endif()
