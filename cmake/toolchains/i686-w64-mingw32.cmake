# 32-bit Windows with Debian's MinGW-w64 cross compiler (g++-mingw-w64-i686).
# Its emulator (platforms.txt) is 32-bit wine (wine32, from the i386
# architecture), in a 32-bit prefix of the build folder's own
# (cmake/wine-run --win32).
set(cross_triple i686-w64-mingw32)
set(cross_system Windows)
set(cross_processor x86)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
