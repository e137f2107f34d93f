# cmake -DSOURCE=... -P check_presets_test.cmake
# cmake/check-platforms.cmake on platforms and presets that disagree in
# every way it looks for: it fails, and names each disagreement.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DPLATFORMS=${CMAKE_CURRENT_LIST_DIR}/disagreeing-platforms.txt
    -DPRESETS=${CMAKE_CURRENT_LIST_DIR}/disagreeing-presets.json -P ${SOURCE}/cmake/check-platforms.cmake
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT failed)
  message(FATAL_ERROR "check-platforms.cmake passed platforms that disagree with the presets:\n${out}")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${err}")
set(missed "")
foreach(fault IN ITEMS
    "riscv64 has no configure preset"
    "the configure preset p1 does not inherit \"platform\""
    "p1 has no build preset"
    "the configure preset p2 names a toolchain file"
    "the workflow p2's build step is p1's"
    "p3 is packaged but has no package preset"
    "the workflow p3 makes no package"
    "p4 is not packaged but has a package preset"
    "the workflow p4 makes a package, which platforms.txt does not list"
    "p4 has no workflow p4-e2e"
    "the workflow p3 has no test step p3-packages"
    "p3 is packaged but has no test preset p3-packages"
    "the workflow p4 checks packages, which platforms.txt does not list"
    "the workflow p5 checks its packages before it makes them"
    "the test preset p5-packages does not inherit \"packages\""
    "the configure preset stray inherits \"platform\" but platforms.txt has no stray")
  string(FIND "${said}" "${fault}" at)
  if(at EQUAL -1)
    list(APPEND missed "${fault}")
  endif()
endforeach()
# p4 inherits "platform" through native: that alone is no fault.
string(FIND "${said}" "p4 does not inherit" at)
if(NOT at EQUAL -1)
  list(APPEND missed "(p4 inherits \"platform\" through native)")
endif()
if(missed)
  list(JOIN missed "\n  " missed)
  message(FATAL_ERROR "check-platforms.cmake did not say:\n  ${missed}\nIt said:\n${err}")
endif()
