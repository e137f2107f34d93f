# The packages of the programs (cpack, or a workflow's package step).
#
# Linux: a Debian package, <package>_<version>_<architecture>.deb, of the
# programs in /usr/bin, a manual page for each in /usr/share/man/man1, and
# the README, the copyright and the changelog in /usr/share/doc/<package>/,
# as lintian wants them. Its architecture is Debian's name for the target.
#
# Windows: a zip, <package>-<version>-win64 or -win32, with the README and
# the LICENSE on top and bin/ with the .exe files.
#
# The programs are those of programs.txt; every one has its page,
# man/<name>.1. Files are dated SOURCE_DATE_EPOCH (cmake/reproducible.cmake)
# and compressed with no name or time in them, so that two builds of one
# commit give the same package.
set(CONSOLE_MAINTAINER "Console exercises maintainers <maintainers@console-exercises.example.org>"
  CACHE STRING "Who answers for the packages: \"Name <address>\"")
if(NOT CONSOLE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "CONSOLE_MAINTAINER must be \"Name <address>\": ${CONSOLE_MAINTAINER}")
endif()

set(CPACK_PACKAGE_NAME console-exercises)
set(CPACK_PACKAGE_VENDOR "Console exercises")
set(CPACK_PACKAGE_CONTACT "${CONSOLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classroom console dialogues: arithmetic, symbol lines, random arrays")
list(JOIN CONSOLE_PROGRAMS ", " program_names)
set(description
  "Small interactive programs for a text console, classroom exercises. Each asks its questions "
  "on standard output, reads the answers from standard input, prints one result and ends with "
  "exit status 0, or with a run-time error report and its code. The programs: ${program_names}.")
string(CONCAT description ${description})

# Debian's description: lines of at most 79 columns with the space before
# them.
function(console_wrap out text width)
  string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
  set(lines "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND lines "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${lines}${line}" PARENT_SCOPE)
endfunction()
console_wrap(CPACK_PACKAGE_DESCRIPTION "${description}" 78)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# cpack dates every file SOURCE_DATE_EPOCH, and so does the strip of a
# Windows program (its PE time stamp).
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake CONTENT
  "set(ENV{SOURCE_DATE_EPOCH} \"${CONSOLE_SOURCE_DATE_EPOCH}\")\n" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})

  # The manual pages and the changelog, compressed as Debian has them:
  # gzip -9, with no name or time.
  find_program(CONSOLE_GZIP gzip REQUIRED)
  set(compressed "")
  function(console_gzip source target)
    add_custom_command(OUTPUT ${target}
      COMMAND ${CONSOLE_GZIP} -9nc ${source} > ${target}
      DEPENDS ${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
  endfunction()
  set(man_dir ${PROJECT_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${man_dir})
  foreach(name IN LISTS CONSOLE_PROGRAMS)
    set(page ${PROJECT_SOURCE_DIR}/man/${name}.1)
    if(NOT EXISTS ${page})
      message(FATAL_ERROR "${name} has no manual page: man/${name}.1")
    endif()
    console_gzip(${page} ${man_dir}/${name}.1.gz)
    list(APPEND compressed ${man_dir}/${name}.1.gz)
    install(FILES ${man_dir}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()

  # The changelog's newest entry names the version that is built.
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^${CPACK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not version ${PROJECT_VERSION}")
  endif()
  console_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_target(console_package_files ALL DEPENDS ${compressed})

  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
    ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})

  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Debian's name for the target, not the build machine's.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^s390x$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
  endif()

  if(CONSOLE_STATIC)
    # Static programs depend on nothing, and hold the C and C++ run-time
    # libraries: Built-Using names the source packages those came from, as
    # installed for the compiler at hand. lintian is told why they are
    # static.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
    find_program(CONSOLE_DPKG_QUERY dpkg-query)
    set(built_using "")
    if(CONSOLE_DPKG_QUERY)
      foreach(library IN ITEMS libc.a libstdc++.a libgcc.a libgcc_eh.a)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
          OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}")
          continue()
        endif()
        file(REAL_PATH "${path}" path)
        execute_process(COMMAND ${CONSOLE_DPKG_QUERY} -S "${path}"
          RESULT_VARIABLE failed OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(failed)
          continue()
        endif()
        string(REGEX REPLACE ":.*" "" owner "${owner}")
        execute_process(COMMAND ${CONSOLE_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})" "${owner}"
          RESULT_VARIABLE failed OUTPUT_VARIABLE source ERROR_QUIET)
        if(NOT failed AND source MATCHES "^[a-z0-9][a-z0-9.+-]* \\(= [^)]+\\)$")
          list(APPEND built_using "${source}")
        endif()
      endforeach()
      list(REMOVE_DUPLICATES built_using)
      list(SORT built_using)
    endif()
    if(built_using)
      list(JOIN built_using ", " built_using)
      message(STATUS "Built-Using: ${built_using}")
      # CPack has no field of its own for it: it goes in on the line after
      # Source.
      set(CPACK_DEBIAN_PACKAGE_SOURCE "${CPACK_PACKAGE_NAME}\nBuilt-Using: ${built_using}")
    else()
      message(WARNING "The packages of the C and C++ run-time libraries are not known: no Built-Using")
    endif()
  else()
    # Dynamic programs depend on what they load.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()

  # Every page renders without a warning (man-db's man --warnings -l).
  if(CONSOLE_TESTS AND NOT CMAKE_CROSSCOMPILING)
    find_program(CONSOLE_MAN man)
    if(CONSOLE_MAN)
      foreach(name IN LISTS CONSOLE_PROGRAMS)
        add_test(NAME Man.${name}
          COMMAND ${CMAKE_COMMAND} -DMAN=${CONSOLE_MAN} -DPAGE=${PROJECT_SOURCE_DIR}/man/${name}.1
            -P ${PROJECT_SOURCE_DIR}/cmake/check-man.cmake)
      endforeach()
    else()
      message(STATUS "No man: the manual pages are not checked (apt-get install man-db)")
    endif()
  endif()
endif()

include(CPack)
