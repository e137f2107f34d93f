# cmake -DMAN=... -DPAGE=... -P check-man.cmake
# Fails unless man-db renders the manual page PAGE with no warning from
# groff (man --warnings -l), and the page has its sections.
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8 ${MAN} --warnings -l ${PAGE}
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(failed OR NOT err STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE}: ${failed}\n${err}")
endif()
foreach(section IN ITEMS NAME SYNOPSIS DESCRIPTION "EXIT STATUS")
  if(NOT out MATCHES "\n${section}\n")
    message(FATAL_ERROR "${PAGE} has no ${section} section:\n${out}")
  endif()
endforeach()
message(STATUS "${PAGE}: renders without a warning")
