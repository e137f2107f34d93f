# How a static program is linked (CONSOLE_STATIC): -static-pie where the
# target's C library has the start file for it (rcrt1.o), so that the
# program loads at a random address like any other; plain -static where it
# has none (Debian's armhf cross library). Windows programs are static
# through the toolchain file. Sets CONSOLE_STATIC_PIE.
set(CONSOLE_STATIC_PIE OFF)
if(CONSOLE_STATIC AND NOT WIN32 AND NOT WASI)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=rcrt1.o
    OUTPUT_VARIABLE rcrt1 OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(IS_ABSOLUTE "${rcrt1}" AND EXISTS "${rcrt1}")
    set(CONSOLE_STATIC_PIE ON)
    target_compile_options(console_code INTERFACE -fPIE)
    target_link_options(console_program_link INTERFACE -static-pie)
    message(STATUS "Programs linked -static-pie (${rcrt1})")
  else()
    target_link_options(console_program_link INTERFACE -static)
    message(STATUS "Programs linked -static: the C library has no rcrt1.o for -static-pie")
  endif()
elseif(CONSOLE_STATIC)
  target_link_options(console_program_link INTERFACE -static)
endif()
