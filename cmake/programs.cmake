# Reads programs.txt: one program a line, "NAME FOLDER [TRAIT...] | ABOUT",
# with blank lines and lines starting with # left out. Sets
#   CONSOLE_PROGRAMS             every name, in the file's order
#   CONSOLE_PROGRAMS_<TRAIT>     the names with that trait (e.g. _random)
#   CONSOLE_FOLDER_<NAME>        the program's folder, from the source root
#   CONSOLE_ABOUT_<NAME>         what the program does, in one line
# console_write_programs_json(FILE) then writes them for the scripts.
include(${CMAKE_CURRENT_LIST_DIR}/table-line.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/json.cmake)

function(console_read_programs file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(names "")
  set(traits_seen "")
  foreach(line IN LISTS lines)
    console_table_line("${file}" "${line}" entry "what the program does")
    set(words "${entry_words}")
    set(about "${entry_text}")
    if(words STREQUAL "")
      continue()
    endif()
    if(about STREQUAL "")
      message(FATAL_ERROR "${file}: \"${line}\" says nothing of the program after a |")
    endif()
    list(LENGTH words count)
    if(count LESS 2)
      message(FATAL_ERROR "${file}: \"${line}\" names no folder")
    endif()
    list(POP_FRONT words name folder)
    if(name IN_LIST names)
      message(FATAL_ERROR "${file}: ${name} twice")
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "${file}: ${name}: no ${folder}/CMakeLists.txt")
    endif()
    list(APPEND names ${name})
    set(CONSOLE_FOLDER_${name} ${folder} PARENT_SCOPE)
    set(CONSOLE_ABOUT_${name} "${about}" PARENT_SCOPE)
    foreach(trait IN LISTS words)
      list(APPEND traits_seen ${trait})
      list(APPEND by_trait_${trait} ${name})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES traits_seen)
  foreach(trait IN LISTS traits_seen)
    set(CONSOLE_PROGRAMS_${trait} ${by_trait_${trait}} PARENT_SCOPE)
  endforeach()
  set(CONSOLE_PROGRAMS ${names} PARENT_SCOPE)
endfunction()

# The programs as console_read_programs found them, for the scripts (the
# web tests, bench/whole-runs), which read this and not programs.txt: FILE
# is a JSON array, in programs.txt's order, of
#   {"name": "kopecks", "folder": "arith/kopecks", "about": "...",
#    "random": false,
#    "sample": {"in": PATH, "out": PATH, "status": PATH}}
# the paths absolute, in tests/programs/samples/ (its README.md says what
# they hold); "in" is null for a random program, which reads nothing.
function(console_write_programs_json file)
  set(samples ${PROJECT_SOURCE_DIR}/tests/programs/samples)
  set(json "")
  foreach(name IN LISTS CONSOLE_PROGRAMS)
    set(random false)
    set(sample_in null)
    if(name IN_LIST CONSOLE_PROGRAMS_random)
      set(random true)
    else()
      console_json_string(sample_in ${samples}/${name}.in)
    endif()
    console_json_string(sample_out ${samples}/${name}.out)
    console_json_string(sample_status ${samples}/${name}.status)
    console_json_string(name_json ${name})
    console_json_string(folder ${CONSOLE_FOLDER_${name}})
    console_json_string(about "${CONSOLE_ABOUT_${name}}")
    if(NOT json STREQUAL "")
      string(APPEND json ",\n")
    endif()
    string(APPEND json "  {\"name\": ${name_json}, \"folder\": ${folder}, \"about\": ${about}, \"random\": ${random},\n"
      "   \"sample\": {\"in\": ${sample_in}, \"out\": ${sample_out}, \"status\": ${sample_status}}}")
  endforeach()
  console_write_json(${file} "[\n${json}\n]\n")
endfunction()
