# 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu).
# Its emulator (platforms.txt) is qemu-user, which finds the target's loader
# and libraries in Debian's cross sysroot.
set(cross_triple aarch64-linux-gnu)
set(cross_system Linux)
set(cross_processor aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
