# 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu); the
# programs and the tests run under qemu-user (qemu-aarch64), which finds the
# target's loader and libraries in Debian's cross sysroot.
set(cross_triple aarch64-linux-gnu)
set(cross_system Linux)
set(cross_processor aarch64)
set(cross_emulator qemu-aarch64;-L;/usr/${cross_triple})
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
