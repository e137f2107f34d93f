# 64-bit IBM Z Linux, big-endian, with Debian's cross compiler
# (g++-s390x-linux-gnu). Its emulator (platforms.txt) is qemu-user, which
# finds the target's loader and libraries in Debian's cross sysroot.
set(cross_triple s390x-linux-gnu)
set(cross_system Linux)
set(cross_processor s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
