# cmake -DROOT=<source folder> -P check-programs.cmake
# Fails unless every program of programs.txt has what the build, the docs
# and the tests take for granted:
# - its manual page, man/NAME.1.in, whose NAME section is the one line
#   "NAME \- LINE", LINE being the program's line of programs.txt;
# - its row of the README's table, "| `NAME` | `FOLDER/` | LINE |", the rows
#   in the order of programs.txt and none for a program it does not list;
# - its end-to-end tests, tests/programs/NAME_test.cpp;
# - its reference for bench/whole-runs, bench/reference/NAME.c;
# - its sample run, tests/programs/samples/NAME.out and NAME.status, and
#   NAME.in, its answers, unless it is random (and so reads nothing).
# Every fault is reported, not only the first.
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR ${ROOT})
include(${CMAKE_CURRENT_LIST_DIR}/programs.cmake)
console_read_programs(${ROOT}/programs.txt)

set(faults "")
function(fault text)
  set(faults "${faults}\n  ${text}" PARENT_SCOPE)
endfunction()

foreach(name IN LISTS CONSOLE_PROGRAMS)
  set(line "${CONSOLE_ABOUT_${name}}")
  set(page ${ROOT}/man/${name}.1.in)
  if(NOT EXISTS ${page})
    fault("${name}: no manual page man/${name}.1.in")
  else()
    file(STRINGS ${page} page_lines ENCODING UTF-8)
    set(in_name OFF)
    set(name_lines "")
    foreach(page_line IN LISTS page_lines)
      if(page_line MATCHES "^\\.SH ")
        set(in_name OFF)
        if(page_line STREQUAL ".SH NAME")
          set(in_name ON)
        endif()
      elseif(in_name)
        list(APPEND name_lines "${page_line}")
      endif()
    endforeach()
    if(NOT name_lines STREQUAL "${name} \\- ${line}")
      fault("man/${name}.1.in: NAME is \"${name_lines}\", not \"${name} \\- ${line}\"")
    endif()
  endif()
  foreach(file IN ITEMS tests/programs/${name}_test.cpp bench/reference/${name}.c)
    if(NOT EXISTS ${ROOT}/${file})
      fault("${name}: no ${file}")
    endif()
  endforeach()
  set(sample_files out status)
  if(NOT name IN_LIST CONSOLE_PROGRAMS_random)
    list(PREPEND sample_files in)
  endif()
  foreach(kind IN LISTS sample_files)
    if(NOT EXISTS ${ROOT}/tests/programs/samples/${name}.${kind})
      fault("${name}: no tests/programs/samples/${name}.${kind} (its sample run)")
    endif()
  endforeach()
endforeach()

# The README's rows of programs, in its order.
file(STRINGS ${ROOT}/README.md readme ENCODING UTF-8)
set(rows "")
foreach(readme_line IN LISTS readme)
  if(readme_line MATCHES "^\\| `([^`]+)` \\| `([^`]+)/` \\| (.*) \\|$")
    list(APPEND rows "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
  endif()
endforeach()
set(expected "")
foreach(name IN LISTS CONSOLE_PROGRAMS)
  list(APPEND expected "${name}|${CONSOLE_FOLDER_${name}}|${CONSOLE_ABOUT_${name}}")
endforeach()
if(NOT rows STREQUAL expected)
  string(REPLACE ";" "\n    " rows_shown "${rows}")
  string(REPLACE ";" "\n    " expected_shown "${expected}")
  fault("README.md's table of programs has the rows\n    ${rows_shown}\n  where programs.txt gives\n    ${expected_shown}")
endif()

if(faults)
  message(FATAL_ERROR "The programs of programs.txt:${faults}")
endif()
list(LENGTH CONSOLE_PROGRAMS count)
message(STATUS "${count} programs, each with its page, its row, its tests, its sample and its reference")
