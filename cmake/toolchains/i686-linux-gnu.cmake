# 32-bit x86 Linux with Debian's cross compiler (g++-i686-linux-gnu). An
# x86-64 kernel runs the programs and the tests as they are: the platform
# has no emulator (platforms.txt).
set(cross_triple i686-linux-gnu)
set(cross_system Linux)
set(cross_processor i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
