# WebAssembly with the WASI system interface, built with Debian's clang-14
# and lld-14 against wasi-libc and the wasm32 libc++ (wasi-libc,
# libc++-14-dev-wasm32, libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32).
# The programs are .wasm modules; its emulator (platforms.txt) is node's
# WASI (cmake/wasi-run.mjs). WebAssembly has no exceptions here, and no
# threads.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Platform/WASI.cmake: the suffix of a program.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)

set(CMAKE_C_FLAGS_INIT -fno-exceptions)
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# Only the module's exports and imports keep their names.
set(CMAKE_EXE_LINKER_FLAGS_INIT -Wl,--strip-all)

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# node, the platform's emulator, runs the modules' checks too (tests/).
find_program(CONSOLE_NODE node REQUIRED)
