# 32-bit Windows with Debian's MinGW-w64 cross compiler (g++-mingw-w64-i686).
# The programs and the tests run under 32-bit wine (wine32, from the i386
# architecture), in a 32-bit prefix of the build folder's own
# (cmake/wine-run --win32); --once-more: a test program that wine failed to
# start runs once more.
cmake_path(SET wine_run NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../wine-run)
set(cross_triple i686-w64-mingw32)
set(cross_system Windows)
set(cross_processor x86)
set(cross_emulator ${wine_run};--win32;${CMAKE_BINARY_DIR}/wine;--once-more)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
