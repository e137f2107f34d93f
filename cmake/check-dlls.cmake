# cmake -DOBJDUMP=... -DPROGRAM=... -P check-dlls.cmake
# Fails unless PROGRAM is a Windows executable that imports from no DLL but
# the system's own: KERNEL32 and the C run-time that comes with the system
# (msvcrt, or the universal one: ucrtbase and its api-ms-win-crt-* sets), so
# that it runs without any compiler DLL beside it.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${err}")
endif()
if(NOT out MATCHES "PE32\\+? ?|pei-")
  message(FATAL_ERROR "${PROGRAM}: not a PE executable:\n${out}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${out}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} imports from no DLL at all, not even KERNEL32:\n${out}")
endif()
foreach(import IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: *" "" dll "${import}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  if(NOT lower MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
    message(FATAL_ERROR "${PROGRAM} needs ${dll}, which is not a system DLL")
  endif()
  list(APPEND dlls ${dll})
endforeach()
list(JOIN dlls ", " shown)
message(STATUS "${PROGRAM}: imports only from ${shown}")
