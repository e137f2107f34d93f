# cmake -P cmake/ci-steps.cmake: the workflows of platforms.txt that CI
# runs, one a line, in the file's order, as three words for .ci/run to read
# with `read`:
#   NAME AFTER STATE
# NAME is the workflow: the platform's, then PRESET-e2e where its line says
# e2e. AFTER is the step it runs after, or - (an end-to-end workflow runs
# on the programs of its platform's build). STATE is the folder of the tree
# where the platform's emulator keeps what it keeps between runs (the word
# of the emulator column under {build}, as build/windows/wine), or - where
# it keeps nothing: both workflows of the platform run that emulator there,
# and no two steps with the same STATE may run at once.
# The lines are read by cmake/platforms.cmake, as the build reads them; a
# line that the build refuses fails here too.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)

# The tree is the one this script is in, wherever it is run from.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH CMAKE_SOURCE_DIR)
set(table ${CMAKE_SOURCE_DIR}/platforms.txt)
console_list_platforms(${table} platforms)
if(NOT platforms)
  message(FATAL_ERROR "${table} names no platform")
endif()
set(out "")
foreach(platform IN LISTS platforms)
  # {build} is the platform's build folder, build/PRESET.
  set(CMAKE_BINARY_DIR ${CMAKE_SOURCE_DIR}/build/${platform})
  console_read_platform(${table} ${platform})
  set(state "-")
  foreach(word IN LISTS CONSOLE_PLATFORM_EMULATOR)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${word}" NORMALIZE under_build)
    if(under_build)
      file(RELATIVE_PATH state ${CMAKE_SOURCE_DIR} "${word}")
    endif()
  endforeach()
  string(APPEND out "${platform} - ${state}\n")
  if(CONSOLE_PLATFORM_E2E)
    string(APPEND out "${platform}-e2e ${platform} ${state}\n")
  endif()
endforeach()
# To standard output, where message() would write to standard error.
execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${out}")
