# 32-bit Arm Linux, hard float (a Raspberry Pi with a 32-bit system), with
# Debian's cross compiler (g++-arm-linux-gnueabihf). Its emulator
# (platforms.txt) is qemu-user, which finds the target's loader and
# libraries in Debian's cross sysroot.
set(cross_triple arm-linux-gnueabihf)
set(cross_system Linux)
set(cross_processor armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
