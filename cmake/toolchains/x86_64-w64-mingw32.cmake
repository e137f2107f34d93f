# 64-bit Windows with Debian's MinGW-w64 cross compiler
# (g++-mingw-w64-x86-64). Its emulator (platforms.txt) is wine, in a
# prefix of the build folder's own (cmake/wine-run).
set(cross_triple x86_64-w64-mingw32)
set(cross_system Windows)
set(cross_processor x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
