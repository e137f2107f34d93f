# The platforms of platforms.txt.
#
# console_read_platform(FILE PLATFORM) reads the line of one platform,
# "PRESET TOOLCHAIN ARCH RPM PACKAGES [e2e] | EMULATOR" (the file says what
# each column means), with blank lines and lines starting with # left out.
# Sets
#   CONSOLE_PLATFORM_TOOLCHAIN  the toolchain file, or empty
#   CONSOLE_PLATFORM_ARCH       the packages' architecture
#   CONSOLE_PLATFORM_RPM_ARCH   RPM's name for it, or empty
#   CONSOLE_PLATFORM_PACKAGES   the kinds of package made, a list
#   CONSOLE_PLATFORM_E2E        whether the end-to-end tests run from a
#                               build for this machine (PRESET-e2e)
#   CONSOLE_PLATFORM_EMULATOR   the emulator's words, {source} and {build}
#                               put in, or empty
# Fails on a line that is not of that form and on a platform that has no
# line.
#
# console_write_platforms_json(FILE OUT) writes every platform for the
# scripts.
include(${CMAKE_CURRENT_LIST_DIR}/table-line.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/json.cmake)

function(console_read_platform file platform)
  console_platform_fields(${file} ${platform})
  if(toolchain)
    set(toolchain ${CMAKE_SOURCE_DIR}/cmake/toolchains/${toolchain}.cmake)
  endif()
  list(TRANSFORM emulator REPLACE "{source}" "${CMAKE_SOURCE_DIR}")
  list(TRANSFORM emulator REPLACE "{build}" "${CMAKE_BINARY_DIR}")
  set(CONSOLE_PLATFORM_TOOLCHAIN "${toolchain}" PARENT_SCOPE)
  set(CONSOLE_PLATFORM_ARCH "${arch}" PARENT_SCOPE)
  set(CONSOLE_PLATFORM_RPM_ARCH "${rpm_arch}" PARENT_SCOPE)
  set(CONSOLE_PLATFORM_PACKAGES "${packages}" PARENT_SCOPE)
  set(CONSOLE_PLATFORM_EMULATOR "${emulator}" PARENT_SCOPE)
  set(CONSOLE_PLATFORM_E2E ${e2e} PARENT_SCOPE)
endfunction()

# The line of one platform, checked, in the caller's scope: toolchain (its
# name in cmake/toolchains/, or empty), arch, rpm_arch (or empty), packages
# (a list), e2e (ON or OFF) and emulator (its words as the line gives them,
# {source} and {build} left in, or empty).
macro(console_platform_fields file platform)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} platform_lines ENCODING UTF-8)
  set(found OFF)
  foreach(line IN LISTS platform_lines)
    console_platform_columns("${file}" "${line}")
    if(name STREQUAL "${platform}")
      set(found ON)
      break()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${file} has no platform ${platform}")
  endif()
  set(e2e OFF)
  if(count EQUAL 6)
    list(GET columns 5 e2e)
    if(NOT e2e STREQUAL "e2e")
      message(FATAL_ERROR "${file}: ${platform}: \"${e2e}\" where e2e or nothing stands")
    endif()
    set(e2e ON)
  endif()
  list(GET columns 1 toolchain)
  list(GET columns 2 arch)
  list(GET columns 3 rpm_arch)
  list(GET columns 4 packages)
  foreach(column IN ITEMS toolchain rpm_arch packages)
    if(${column} STREQUAL "-")
      set(${column} "")
    endif()
  endforeach()
  if(toolchain AND NOT EXISTS ${CMAKE_SOURCE_DIR}/cmake/toolchains/${toolchain}.cmake)
    message(FATAL_ERROR "${file}: ${platform}: no ${CMAKE_SOURCE_DIR}/cmake/toolchains/${toolchain}.cmake")
  endif()
  string(REPLACE "," ";" packages "${packages}")
  set(kinds tarball deb rpm zip installer source)
  foreach(kind IN LISTS packages)
    if(NOT kind IN_LIST kinds)
      message(FATAL_ERROR "${file}: ${platform}: no package of the kind ${kind} (${kinds})")
    endif()
  endforeach()
  if("rpm" IN_LIST packages AND NOT rpm_arch)
    message(FATAL_ERROR "${file}: ${platform} makes an RPM but gives no RPM architecture")
  endif()
  string(STRIP "${emulator}" emulator)
  string(REGEX REPLACE "[ \t]+" ";" emulator "${emulator}")
endmacro()

# Every platform's name, in the file's order: console_list_platforms(FILE OUT)
function(console_list_platforms file out)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(names "")
  foreach(line IN LISTS lines)
    console_platform_columns("${file}" "${line}")
    if(name)
      if(name IN_LIST names)
        message(FATAL_ERROR "${file}: ${name} twice")
      endif()
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# One line taken apart, in the caller's scope: name (empty for a blank line
# or a comment), columns and count (before the |), emulator (after it).
macro(console_platform_columns file line)
  set(name "")
  console_table_line("${file}" "${line}" platform_line "its emulator")
  set(columns "${platform_line_words}")
  set(emulator "${platform_line_text}")
  if(NOT columns STREQUAL "")
    string(STRIP "${line}" stripped)
    list(LENGTH columns count)
    if(count LESS 5 OR count GREATER 6)
      message(FATAL_ERROR "${file}: \"${stripped}\" is not PRESET TOOLCHAIN ARCH RPM PACKAGES [e2e] | EMULATOR")
    endif()
    list(GET columns 0 name)
  endif()
endmacro()

# Before project(): the variables of console_read_platform for the platform
# PLATFORM, or all empty when PLATFORM is; the toolchain file its line gives
# (CMAKE_TOOLCHAIN_FILE, which may be given only as that), and its emulator
# as the build's (CMAKE_CROSSCOMPILING_EMULATOR).
macro(console_use_platform file platform)
  foreach(variable IN ITEMS TOOLCHAIN ARCH RPM_ARCH PACKAGES EMULATOR E2E)
    set(CONSOLE_PLATFORM_${variable} "")
  endforeach()
  if(NOT "${platform}" STREQUAL "")
    console_read_platform(${file} ${platform})
    if(NOT DEFINED CMAKE_TOOLCHAIN_FILE AND CONSOLE_PLATFORM_TOOLCHAIN)
      set(CMAKE_TOOLCHAIN_FILE ${CONSOLE_PLATFORM_TOOLCHAIN} CACHE FILEPATH "The platform's toolchain file")
    endif()
    set(given_toolchain "")
    if(CMAKE_TOOLCHAIN_FILE)
      file(REAL_PATH "${CMAKE_TOOLCHAIN_FILE}" given_toolchain BASE_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    if(CONSOLE_PLATFORM_TOOLCHAIN)
      file(REAL_PATH "${CONSOLE_PLATFORM_TOOLCHAIN}" CONSOLE_PLATFORM_TOOLCHAIN)
    endif()
    if(NOT given_toolchain STREQUAL CONSOLE_PLATFORM_TOOLCHAIN)
      message(FATAL_ERROR "The platform ${platform} is built with \"${CONSOLE_PLATFORM_TOOLCHAIN}\" "
        "(${file}), not \"${given_toolchain}\"")
    endif()
    if(CONSOLE_PLATFORM_EMULATOR)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${CONSOLE_PLATFORM_EMULATOR})
      # Under wine a test program that wine failed to start runs once more
      # (cmake/wine-run --once-more).
      list(GET CONSOLE_PLATFORM_EMULATOR 0 first_word)
      if(first_word MATCHES "(^|/)wine-run$")
        list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --once-more)
      endif()
    endif()
  endif()
endmacro()

# Every platform, for the scripts (.ci/run), which read this and not
# platforms.txt: OUT is a JSON array, in platforms.txt's order, of
#   {"preset": "aarch64", "toolchain": "aarch64-linux-gnu", "arch": "arm64",
#    "rpm_arch": "aarch64", "packages": ["tarball", "rpm"], "e2e": false,
#    "emulator": ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"]}
# with null for a toolchain or an RPM architecture that the line gives as
# -, and the emulator's words as the line gives them: {source} stands for
# the source tree, {build} for the platform's build folder.
function(console_write_platforms_json file out)
  console_list_platforms(${file} platforms)
  set(json "")
  foreach(platform IN LISTS platforms)
    console_platform_fields(${file} ${platform})
    foreach(column IN ITEMS toolchain rpm_arch)
      if(${column})
        console_json_string(${column} ${${column}})
      else()
        set(${column} null)
      endif()
    endforeach()
    if(e2e)
      set(e2e true)
    else()
      set(e2e false)
    endif()
    console_json_string(preset ${platform})
    console_json_string(arch ${arch})
    console_json_list(packages ${packages})
    console_json_list(emulator ${emulator})
    if(NOT json STREQUAL "")
      string(APPEND json ",\n")
    endif()
    string(APPEND json "  {\"preset\": ${preset}, \"toolchain\": ${toolchain}, \"arch\": ${arch}, \"rpm_arch\": ${rpm_arch},\n"
      "   \"packages\": ${packages}, \"e2e\": ${e2e}, \"emulator\": ${emulator}}")
  endforeach()
  console_write_json(${out} "[\n${json}\n]\n")
endfunction()
