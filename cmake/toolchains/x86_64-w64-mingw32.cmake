# 64-bit Windows with Debian's MinGW-w64 cross compiler
# (g++-mingw-w64-x86-64). The programs and the tests run under wine, in a
# prefix of the build folder's own (cmake/wine-run); --once-more: a test
# program that wine failed to start runs once more.
cmake_path(SET wine_run NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../wine-run)
set(cross_triple x86_64-w64-mingw32)
set(cross_system Windows)
set(cross_processor x86_64)
set(cross_emulator ${wine_run};${CMAKE_BINARY_DIR}/wine;--once-more)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
