# What a toolchain file for one of Debian's cross compilers shares with the
# others. The file sets, then includes this one:
#   cross_triple     the compilers' prefix and the sysroot under /usr
#                    (aarch64-linux-gnu, i686-w64-mingw32, ...)
#   cross_system     Linux or Windows
#   cross_processor  CMAKE_SYSTEM_PROCESSOR
# The platform's line of platforms.txt gives the emulator and the
# packages' architecture.
# MinGW-w64 is taken in its POSIX threads variant, which GoogleTest's
# std::thread and std::mutex need, and links everything static, so that no
# compiler DLL has to sit beside the executables.
set(CMAKE_SYSTEM_NAME ${cross_system})
set(CMAKE_SYSTEM_PROCESSOR ${cross_processor})

if(cross_system STREQUAL "Windows")
  set(CMAKE_C_COMPILER ${cross_triple}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${cross_triple}-g++-posix)
  set(CMAKE_RC_COMPILER ${cross_triple}-windres)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
else()
  set(CMAKE_C_COMPILER ${cross_triple}-gcc)
  set(CMAKE_CXX_COMPILER ${cross_triple}-g++)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
