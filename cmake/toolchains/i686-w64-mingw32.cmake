# 32-bit Windows with Debian's MinGW-w64 cross compiler (g++-mingw-w64-i686),
# in its POSIX threads variant, which GoogleTest's std::thread and
# std::mutex need. Everything is linked static, so that no compiler DLL has
# to sit beside the executables. The programs and the tests run under 32-bit
# wine (wine32, from the i386 architecture), in a 32-bit prefix of the build
# folder's own (cmake/wine-run --win32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

cmake_path(SET wine_run NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../wine-run)
# --once-more: a test program that wine failed to start runs once more.
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run};--win32;${CMAKE_BINARY_DIR}/wine;--once-more)
