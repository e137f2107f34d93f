# Checks that a WASI link of this build never runs a wasm-opt found on PATH
# (clang runs one after an optimised link, with the default features only),
# so that the modules are the same bytes whatever the machine has:
#
#   cmake -DCOMPILER=... -DTARGET=... -DSYSROOT=... -DFLAGS=... -DLINK_FLAGS=...
#         -DWORK=DIR -P check-wasm-link.cmake
#
# A wasm-opt of its own is put on PATH, for a machine that has none (clang
# takes the one beside it first, where there is one); clang's plan for the
# link (-###) is asked with the build's flags, which must run none, and, as
# the control, without the link's flags, which must run one.
foreach(variable COMPILER TARGET SYSROOT FLAGS LINK_FLAGS WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check-wasm-link.cmake: ${variable} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK}/bin)
file(WRITE ${WORK}/bin/wasm-opt "#!/bin/sh\nexit 1\n")
file(CHMOD ${WORK}/bin/wasm-opt PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${WORK}/main.cpp "int main() { return 0; }\n")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")

function(plan out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/bin:$ENV{PATH}"
      ${COMPILER} --target=${TARGET} --sysroot=${SYSROOT} ${ARGN} ${WORK}/main.cpp -o ${WORK}/main.wasm "-###"
    RESULT_VARIABLE status
    ERROR_VARIABLE text
    OUTPUT_VARIABLE text)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${COMPILER} -### failed (${status}):\n${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

plan(control ${flags})
if(NOT control MATCHES "wasm-opt\"")
  message(FATAL_ERROR "without the link's flags clang runs no wasm-opt either, so this check shows nothing:\n${control}")
endif()
plan(build ${flags} ${link_flags})
if(build MATCHES "wasm-opt")
  message(FATAL_ERROR "the build's link runs the wasm-opt on PATH:\n${build}")
endif()
message(STATUS "the link runs no wasm-opt; without its flags it would run one")
