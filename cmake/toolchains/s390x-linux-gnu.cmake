# 64-bit IBM Z Linux, big-endian, with Debian's cross compiler
# (g++-s390x-linux-gnu); the programs and the tests run under qemu-user
# (qemu-s390x), which finds the target's loader and libraries in Debian's
# cross sysroot.
set(cross_triple s390x-linux-gnu)
set(cross_system Linux)
set(cross_processor s390x)
set(cross_emulator qemu-s390x;-L;/usr/${cross_triple})
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
