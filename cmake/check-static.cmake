# cmake -DREADELF=... -DPROGRAM=... -P check-static.cmake
# Fails unless PROGRAM is an ELF executable that asks for no program
# interpreter and needs no shared library.
execute_process(COMMAND ${READELF} -l -d ${PROGRAM} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(failed)
  message(FATAL_ERROR "${READELF} -l -d ${PROGRAM} failed: ${err}")
endif()
if(NOT out MATCHES "Program Headers:")
  message(FATAL_ERROR "${PROGRAM}: no program headers:\n${out}")
endif()
if(out MATCHES "INTERP|program interpreter")
  message(FATAL_ERROR "${PROGRAM} asks for a program interpreter:\n${out}")
endif()
if(out MATCHES "\\(NEEDED\\)")
  message(FATAL_ERROR "${PROGRAM} needs shared libraries:\n${out}")
endif()
message(STATUS "${PROGRAM}: static")
