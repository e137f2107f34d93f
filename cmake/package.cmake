# The packages of the programs (cpack, or a workflow's package step). The
# platform's line of platforms.txt says which are made, and for what
# architecture (CONSOLE_PLATFORM_PACKAGES, _ARCH, _RPM_ARCH); a build with
# no platform makes none. Each kind takes programs linked its way:
#
# - Static Linux programs (CONSOLE_STATIC, the default): tarball,
#   <package>-<version>-linux-<architecture>.tar.gz, one folder of that
#   name with bin/, man/man1/, README.txt, LICENSE and the notices of the
#   libraries linked in.
# - Dynamic Linux programs (-DCONSOLE_STATIC=OFF; the deb preset, with
#   Debian's hardening flags): deb, <package>_<version>_<architecture>.deb,
#   the programs in /usr/bin depending on the libraries they load, as
#   dpkg-shlibdeps finds them.
# - Windows: zip, <package>-<version>-win64.zip (win32 for 32-bit), and
#   installer, <package>-<version>-win64-setup.exe (CPack's NSIS).
#
# - Any Linux build: rpm, <package>-<version>-1.<arch>.rpm and its
#   .src.rpm, which rpmbuild builds from the source release (source,
#   <package>-<version>.tar.gz, cmake/source-release.cmake) and the RPM's
#   build file: dynamic programs with the distribution's flags, whatever this
#   build's.
#
# Each generator installs the components it takes (CPackProjectConfig.cmake,
# written below): the programs, then its own files; the RPM's, none. An
# RPM or NSIS generator whose tool is missing at configure time is left out
# with a message; the rest are made.
#
# The programs are those of programs.txt; every one has its page,
# man/<name>.1, and its line of programs.txt says what it does. Every file
# is dated SOURCE_DATE_EPOCH (cmake/reproducible.cmake), its mode set
# whatever the umask (cmake/package-tree.cmake), archives dated in UTC and
# compressed with no name or time in them, so that two builds of one commit
# give the same package.
#
# Who answers for the packages, CONSOLE_MAINTAINER, has no default: where it
# is not set, it is the author of the commit being packed (git log -1), and
# in a tree without its history nobody's address is known, so only the
# packages that need none are made there (not the .deb or the installer).
set(CONSOLE_MAINTAINER "" CACHE STRING
  "Who answers for the packages: \"Name <address>\"; empty for the author of the newest commit")
if(CONSOLE_MAINTAINER STREQUAL "")
  find_package(Git QUIET)
  if(Git_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 "--format=%an <%ae>"
      OUTPUT_VARIABLE CONSOLE_MAINTAINER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(CONSOLE_MAINTAINER STREQUAL "")
  foreach(kind IN ITEMS deb installer)
    if(kind IN_LIST CONSOLE_PLATFORM_PACKAGES)
      message(FATAL_ERROR "A ${kind} names who answers for it: -DCONSOLE_MAINTAINER=\"Name <address>\"")
    endif()
  endforeach()
  # The RPM's change log is signed with the name alone.
  set(CONSOLE_MAINTAINER "Console exercises developers")
elseif(NOT CONSOLE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "CONSOLE_MAINTAINER must be \"Name <address>\": ${CONSOLE_MAINTAINER}")
endif()

set(CPACK_PACKAGE_NAME console-exercises)
set(CPACK_PACKAGE_VENDOR "Console exercises")
set(CPACK_PACKAGE_CONTACT "${CONSOLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classroom console dialogues: arithmetic, symbol lines, random arrays")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${CPACK_PACKAGE_NAME})
# The source release, and the name the packages give it.
include(${CMAKE_CURRENT_LIST_DIR}/source-release.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Values reach cpack as they are, backslashes of the NSIS script included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The description: a paragraph, then each program with its line of
# programs.txt.
set(description_intro
  "Small interactive programs for a text console, classroom exercises. Each asks its questions "
  "on standard output, reads the answers from standard input, prints one result and ends with "
  "exit status 0, or with a run-time error report and its code.")
string(CONCAT description_intro ${description_intro})
set(program_lines "")
foreach(name IN LISTS CONSOLE_PROGRAMS)
  list(APPEND program_lines "${name}: ${CONSOLE_ABOUT_${name}}")
endforeach()

# Lines of at most WIDTH columns.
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
# Debian's form: the paragraph, a line of " ." and the programs, one an
# item, each line of an item after its first indented.
console_wrap(wrapped "${description_intro}" 78)
set(deb_description "${wrapped}\n.")
set(rpm_description "${wrapped}\n")
foreach(line IN LISTS program_lines)
  console_wrap(wrapped "${line}" 74)
  string(REPLACE "\n" "\n   " item "${wrapped}")
  string(APPEND deb_description "\n * ${item}")
  string(REPLACE "\n" "\n  " item "${wrapped}")
  string(APPEND rpm_description "\n- ${item}")
endforeach()
# A line of text last: CPack strips the blanks at the ends of the field.
string(APPEND deb_description "\n.\nEach program has its manual page.")
string(APPEND rpm_description "\nEach program has its manual page.")
set(CPACK_PACKAGE_DESCRIPTION "${deb_description}")

# The files that go with the programs, made at build time.
set(package_files_dir ${PROJECT_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${package_files_dir})
set(package_files "")

# The manual pages, with the version and date of the build
# (man/<name>.1.in -> man/<name>.1), checked by mandoc -Tlint where it is.
set(ENV_SOURCE_DATE_EPOCH_BEFORE "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${CONSOLE_SOURCE_DATE_EPOCH})
string(TIMESTAMP CONSOLE_BUILD_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP CONSOLE_BUILD_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${ENV_SOURCE_DATE_EPOCH_BEFORE}")
set(man_dir ${package_files_dir}/man)
file(MAKE_DIRECTORY ${man_dir})
foreach(name IN LISTS CONSOLE_PROGRAMS)
  set(page ${PROJECT_SOURCE_DIR}/man/${name}.1.in)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${name} has no manual page: man/${name}.1.in")
  endif()
  configure_file(${page} ${man_dir}/${name}.1 @ONLY NEWLINE_STYLE UNIX)
endforeach()

if(NOT WIN32)
  find_program(CONSOLE_GZIP gzip REQUIRED)
endif()
# gzip -9, with no name or time.
function(console_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CONSOLE_GZIP} -9nc ${source} > ${target}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY console_package_files ${target})
endfunction()

# The C and C++ run-time libraries that the compiler at hand links into a
# static program, each with the version it names itself where it does
# (glibc's banner in libc.a), and the Debian package it came from with its
# version and its source package's: for BUILT-WITH.txt. A library that
# dpkg-query does not know is named by its path.
function(console_runtime_libraries out)
  find_program(CONSOLE_DPKG_QUERY dpkg-query)
  set(text "")
  foreach(library IN ITEMS libc.a libstdc++.a libgcc.a libgcc_eh.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
      continue()
    endif()
    file(REAL_PATH "${path}" path)
    if(library STREQUAL "libc.a")
      file(STRINGS ${path} banner REGEX "^GNU C Library .* version [0-9.]+" LIMIT_COUNT 1)
      string(REGEX REPLACE "\\.$" "" banner "${banner}")
      set(named "${banner}")
    else()
      set(named "GCC ${CMAKE_CXX_COMPILER_VERSION}")
    endif()
    set(from "${path}")
    if(CONSOLE_DPKG_QUERY)
      execute_process(COMMAND ${CONSOLE_DPKG_QUERY} -S "${path}"
        RESULT_VARIABLE failed OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT failed)
        string(REGEX REPLACE ":.*" "" owner "${owner}")
        execute_process(COMMAND ${CONSOLE_DPKG_QUERY} -W
            "-f=\${binary:Package} (= \${Version}), from the source package \${source:Package} (= \${source:Version})"
            "${owner}"
          RESULT_VARIABLE failed OUTPUT_VARIABLE package ERROR_QUIET)
        if(NOT failed AND package MATCHES "^[a-z0-9][^ ]* \\(= [^)]+\\), from ")
          string(REGEX REPLACE ":[a-z0-9]+ \\(" " (" package "${package}")
          set(from "${package}")
        endif()
      endif()
    endif()
    string(APPEND text "${library}: ${named}\n  ${from}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(generators "")
# A generator whose tool is missing: left out, with a message.
function(console_generator_needs generator tool package)
  find_program(CONSOLE_${generator}_TOOL ${tool})
  if(CONSOLE_${generator}_TOOL)
    set(generators ${generators} ${generator} PARENT_SCOPE)
  else()
    message(STATUS "No ${tool}: no ${generator} package is made (apt-get install ${package})")
    # For its checks (cmake/package-tests.cmake), which then skip.
    set(console_missing_${generator} "no ${tool} (apt-get install ${package})" PARENT_SCOPE)
  endif()
endfunction()

# The kinds of package this build makes, each of them only from programs
# linked its way.
set(architecture "${CONSOLE_PLATFORM_ARCH}")
set(rpm_architecture "${CONSOLE_PLATFORM_RPM_ARCH}")
if(WIN32)
  set(linked_for zip installer)
  set(linked_as "Windows programs")
elseif(CONSOLE_STATIC AND NOT WASI)
  set(linked_for tarball)
  set(linked_as "static Linux programs")
elseif(NOT WASI)
  set(linked_for deb)
  set(linked_as "dynamic Linux programs")
else()
  set(linked_for "")
  set(linked_as "WebAssembly modules")
endif()
# The platforms of the same architecture that pack programs linked so, as
# words of a message: console_platforms_packing(OUT KIND...)
function(console_platforms_packing out)
  console_list_platforms(${PROJECT_SOURCE_DIR}/platforms.txt platforms)
  set(packing "")
  foreach(platform IN LISTS platforms)
    console_platform_fields(${PROJECT_SOURCE_DIR}/platforms.txt ${platform})
    foreach(kind IN LISTS ARGN)
      if(arch STREQUAL "${CONSOLE_PLATFORM_ARCH}" AND kind IN_LIST packages)
        list(APPEND packing "${platform} (cmake --preset ${platform})")
        break()
      endif()
    endforeach()
  endforeach()
  list(JOIN packing ", " packing)
  set(${out} "${packing}" PARENT_SCOPE)
endfunction()
foreach(kind IN LISTS CONSOLE_PLATFORM_PACKAGES)
  # The source release and the RPM (built from it) take none of them.
  if(kind STREQUAL "source" OR (kind STREQUAL "rpm" AND NOT WIN32 AND NOT WASI))
    continue()
  endif()
  if(NOT kind IN_LIST linked_for)
    console_platforms_packing(others ${linked_for})
    if(others)
      set(others ": for ${CONSOLE_PLATFORM_ARCH} they are packed by ${others}")
    endif()
    message(FATAL_ERROR "platforms.txt: ${CONSOLE_PLATFORM} packs a ${kind}, which takes no ${linked_as}${others}")
  endif()
endforeach()

# The component each generator takes besides the programs' (Unspecified).
set(components_DEB deb man)
set(components_External "")
set(components_TGZ archive)
set(components_ZIP windows)
set(components_NSIS windows)
set(prefix_DEB /usr)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-resources.cmake)
  # README.txt, LICENSE.txt and the notices, with CR LF line ends.
  foreach(pair IN ITEMS "packaging/windows/README.txt;README.txt" "LICENSE;LICENSE.txt"
      "packaging/notices/gcc.txt;NOTICES-GCC.txt" "packaging/notices/mingw-w64.txt;NOTICES-MINGW-W64.txt")
    list(GET pair 0 from)
    list(GET pair 1 to)
    configure_file(${PROJECT_SOURCE_DIR}/${from} ${package_files_dir}/windows/${to} @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${package_files_dir}/windows/${to} DESTINATION . COMPONENT windows)
  endforeach()
  set(CPACK_RESOURCE_FILE_LICENSE ${package_files_dir}/windows/LICENSE.txt)
  if("zip" IN_LIST CONSOLE_PLATFORM_PACKAGES)
    list(APPEND generators ZIP)
  endif()
  if("installer" IN_LIST CONSOLE_PLATFORM_PACKAGES)
    console_generator_needs(NSIS makensis nsis)
  endif()
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${architecture})
  set(file_name_NSIS ${CPACK_PACKAGE_FILE_NAME}-setup)
  # The installer, packaging/windows/NSIS.template.in (cpack's module path
  # here): the licence page, a folder and an uninstall key of each
  # architecture's own, so that the 32-bit and 64-bit programs live side by
  # side; the folder on PATH and a desktop shortcut if the user asks (/PATH=1
  # and /DESKTOP=1 in a silent install); a Start-menu entry that opens a
  # console in the programs' folder.
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_CONSOLE_NSIS_BITS 64)
    set(CPACK_CONSOLE_NSIS_OTHER_BITS 32)
    set(CPACK_CONSOLE_NSIS_ROOT "$PROGRAMFILES64")
    set(other_architecture win32)
  else()
    set(CPACK_CONSOLE_NSIS_BITS 32)
    set(CPACK_CONSOLE_NSIS_OTHER_BITS 64)
    set(CPACK_CONSOLE_NSIS_ROOT "$PROGRAMFILES")
    set(other_architecture win64)
  endif()
  set(CPACK_CONSOLE_NSIS_KEY ${CPACK_PACKAGE_NAME}-${architecture})
  set(CPACK_CONSOLE_NSIS_OTHER_KEY ${CPACK_PACKAGE_NAME}-${other_architecture})
  set(CPACK_CONSOLE_NSIS_OTHER_SETUP ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${other_architecture}-setup.exe)
  set(CPACK_CONSOLE_VERSION4 "${PROJECT_VERSION}.0")
  # The installed-programs entry links to the release's folder where it is
  # known (CONSOLE_RELEASES_URL, cmake/source-release.cmake), and to nothing
  # where it is not.
  if(CONSOLE_RELEASES_URL STREQUAL "")
    set(CPACK_CONSOLE_NSIS_URL_CODE "")
  else()
    set(CPACK_CONSOLE_NSIS_URL_CODE "!define URL_INFO_ABOUT \"${CONSOLE_RELEASES_URL}\"")
  endif()
else()
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})

  # The pages compressed for /usr/share/man, and as they are for a tarball.
  foreach(name IN LISTS CONSOLE_PROGRAMS)
    console_gzip(${man_dir}/${name}.1 ${man_dir}/${name}.1.gz)
    install(FILES ${man_dir}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)
    install(FILES ${man_dir}/${name}.1 DESTINATION man/man1 COMPONENT archive)
  endforeach()

  # The user's README (packaging/linux/README.in), one for each kind of
  # package, with the paths of that kind: README.txt in a tarball's folder,
  # README in /usr/share/doc/console-exercises of the .deb and the RPM.
  set(readme_programs "")
  foreach(name IN LISTS CONSOLE_PROGRAMS)
    string(LENGTH "${name}" length)
    math(EXPR pad "13 - ${length}")
    string(REPEAT " " ${pad} blanks)
    console_wrap(wrapped "${CONSOLE_ABOUT_${name}}" 60)
    string(REPLACE "\n" "\n               " wrapped "${wrapped}")
    string(APPEND readme_programs "  ${name}${blanks}${wrapped}\n")
  endforeach()
  string(STRIP "${readme_programs}" readme_programs)
  string(PREPEND readme_programs "  ")
  string(LENGTH "Console exercises ${PROJECT_VERSION} for Linux" length)
  string(REPEAT "=" ${length} readme_underline)
  list(GET CONSOLE_PROGRAMS 1 example)
  function(console_user_readme kind file)
    if(kind STREQUAL "tarball")
      set(bin "bin/")
      set(readme_where "bin/ holds the programs, each a single static file that needs no library and runs on any Linux of this architecture, and man/man1/ their manual pages (man -l man/man1/${example}.1). To have them everywhere, copy bin/* to a folder on your PATH (for example /usr/local/bin, or ~/.local/bin for yourself) and man/man1/* to the matching share/man/man1.")
      set(readme_licence "LICENSE is the programs' licence. They hold parts of the C and C++ run-time libraries of GCC and glibc: NOTICES-GCC.txt and NOTICES-GLIBC.txt give their notices, BUILT-WITH.txt the versions; relink/ links the programs anew, against another C library (NOTICES-GLIBC.txt). NEWS.md lists the changes.")
      set(man "man -l man/man1/${example}.1")
    else()
      set(bin "")
      set(readme_where "The programs are in /usr/bin, on every user's PATH, and their manual pages in section 1 of the manual (man ${example}).")
      if(kind STREQUAL "deb")
        set(readme_licence "/usr/share/doc/${CPACK_PACKAGE_NAME}/copyright gives the programs' licence, changelog.gz beside it the changes.")
      else()
        set(readme_licence "/usr/share/licenses/${CPACK_PACKAGE_NAME}/LICENSE is the programs' licence, and NEWS.md beside this file lists the changes.")
      endif()
      set(man "man ${example}")
    endif()
    console_wrap(readme_where "${readme_where}" 72)
    console_wrap(readme_licence "${readme_licence}" 72)
    set(readme_run "    ${bin}${example}\n    printf '12345\\n' | ${bin}${example}\n    ${man}")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/README.in ${file} @ONLY NEWLINE_STYLE UNIX)
  endfunction()

  if(CONSOLE_STATIC)
    # The tarball: the programs as they are, and what a user needs beside.
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${architecture})
    console_runtime_libraries(built_with)
    file(CONFIGURE OUTPUT ${package_files_dir}/BUILT-WITH.txt CONTENT
      "The C and C++ run-time libraries linked into the programs, each with\nthe Debian package it came from (relink/ links the programs anew, with\nanother version of them):\n\n${built_with}" @ONLY)
    # relink/: the programs' object files and link commands
    # (cmake/relink-files.cmake), made once they are linked, where a
    # tarball is packed.
  endif()
  if(CONSOLE_STATIC AND "tarball" IN_LIST CONSOLE_PLATFORM_PACKAGES)
    set(relink_programs "")
    foreach(name IN LISTS CONSOLE_PROGRAMS)
      list(APPEND relink_programs "${name}:${CONSOLE_FOLDER_${name}}")
    endforeach()
    list(JOIN relink_programs "|" relink_programs)
    add_custom_target(console_relink_files ALL
      COMMAND ${CMAKE_COMMAND} -DBINARY=${PROJECT_BINARY_DIR} -DOUT=${package_files_dir}/relink
        -DPROGRAMS=${relink_programs} -DSTRIP=${CMAKE_STRIP} -DOBJCOPY=${CMAKE_OBJCOPY}
        -P ${CMAKE_CURRENT_LIST_DIR}/relink-files.cmake
      COMMENT "The programs' object files and link commands (relink/)"
      VERBATIM)
    add_dependencies(console_relink_files ${CONSOLE_PROGRAMS})
    install(DIRECTORY ${package_files_dir}/relink/ DESTINATION relink COMPONENT archive)
  endif()
  if(CONSOLE_STATIC)
    console_user_readme(tarball ${package_files_dir}/tarball/README.txt)
    install(FILES ${package_files_dir}/tarball/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
      ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION . COMPONENT archive)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/notices/gcc.txt DESTINATION . COMPONENT archive
      RENAME NOTICES-GCC.txt)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/notices/glibc.txt DESTINATION . COMPONENT archive
      RENAME NOTICES-GLIBC.txt)
    install(FILES ${package_files_dir}/BUILT-WITH.txt DESTINATION . COMPONENT archive)
    if("tarball" IN_LIST CONSOLE_PLATFORM_PACKAGES)
      list(APPEND generators TGZ)
    endif()
  else()
    # The Debian package: dynamic programs, depending on what they load.
    # copyright (DEP-5, the maintainer as Upstream-Contact) and a Debian
    # changelog made from the newest entry of NEWS.md.
    configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${package_files_dir}/deb/copyright @ONLY)
    include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
    console_debian_changelog(${PROJECT_SOURCE_DIR}/NEWS.md ${package_files_dir}/deb/changelog)
    console_gzip(${package_files_dir}/deb/changelog ${package_files_dir}/deb/changelog.gz)
    console_user_readme(deb ${package_files_dir}/deb/README)
    install(FILES ${package_files_dir}/deb/README ${package_files_dir}/deb/copyright
      ${package_files_dir}/deb/changelog.gz DESTINATION ${doc_dir} COMPONENT deb)
    if("deb" IN_LIST CONSOLE_PLATFORM_PACKAGES)
      console_generator_needs(DEB dpkg-shlibdeps dpkg-dev)
    endif()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION education)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()

  console_user_readme(rpm ${package_files_dir}/rpm/README)
  # The RPM: built by rpmbuild -ba from the source release with its build
  # file (packaging/console-exercises.rpm.in), through cpack's External
  # generator (cmake/package-rpm.cmake): dynamic programs with the
  # distribution's flags, whatever this build's, and their pages; the
  # user's README (made here, in the build file's own build too) and NEWS as its
  # documentation, the licence as %license.
  # rpmlint's config says why what it silences is silenced
  # (packaging/rpmlint.toml).
  if(CONSOLE_RELEASES_URL)
    set(rpm_url_line "URL:            ${CONSOLE_RELEASES_URL}\n")
  else()
    set(rpm_url_line "")
  endif()
  set(rpm_source "${CONSOLE_SOURCE_RELEASE}")
  string(REPLACE "${PROJECT_VERSION}" "%{version}" rpm_source "${rpm_source}")
  set(rpm_files "")
  foreach(program IN LISTS CONSOLE_PROGRAMS)
    string(APPEND rpm_files "%{_bindir}/${program}\n%{_mandir}/man1/${program}.1*\n")
  endforeach()
  string(STRIP "${rpm_files}" rpm_files)
  string(JOIN " " programs ${CONSOLE_PROGRAMS})
  string(JOIN " " random_programs ${CONSOLE_PROGRAMS_random})
  include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
  console_rpm_changelog(${PROJECT_SOURCE_DIR}/NEWS.md ${package_files_dir}/rpm/changelog)
  file(READ ${package_files_dir}/rpm/changelog rpm_changelog)
  string(STRIP "${rpm_changelog}" rpm_changelog)
  string(STRIP "${rpm_description}" rpm_description)
  # Named as rpmbuild and rpmlint expect the build file of a package.
  set(rpm_recipe ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_NAME}.spec)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/console-exercises.rpm.in ${rpm_recipe} @ONLY)
  if("rpm" IN_LIST CONSOLE_PLATFORM_PACKAGES)
    # find-debuginfo splits the debug information off with eu-strip.
    find_program(CONSOLE_RPMBUILD rpmbuild)
    find_program(CONSOLE_EU_STRIP eu-strip)
    if(NOT CONSOLE_RPMBUILD)
      message(STATUS "No rpmbuild: no RPM is made (apt-get install rpm)")
      set(console_missing_External "no rpmbuild (apt-get install rpm)")
    elseif(NOT CONSOLE_EU_STRIP)
      message(STATUS "No eu-strip: no RPM is made (apt-get install elfutils)")
      set(console_missing_External "no eu-strip (apt-get install elfutils)")
    else()
      list(APPEND generators External)
    endif()
  endif()
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/package-rpm.cmake)
  set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
  set(file_name_External ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-rpm)
  set(CPACK_CONSOLE_RPMBUILD "${CONSOLE_RPMBUILD}")
  set(CPACK_CONSOLE_RPM_RECIPE ${rpm_recipe})
  set(CPACK_CONSOLE_RPM_ARCH "${rpm_architecture}")
  set(CPACK_CONSOLE_SOURCE_TARBALL ${CONSOLE_SOURCE_TARBALL})
  # A cross build: the build file's build with the platform's toolchain file, its
  # check under the platform's emulator, and the target's strip.
  # The one source RPM comes from the native build (-ba); a cross build
  # makes the binary RPMs alone (-bb), as its build file names the toolchain.
  set(CPACK_CONSOLE_RPM_DEFINES "")
  set(CPACK_CONSOLE_RPM_MODE -ba)
  if(CMAKE_CROSSCOMPILING AND "rpm" IN_LIST CONSOLE_PLATFORM_PACKAGES)
    set(CPACK_CONSOLE_RPM_MODE -bb)
    string(JOIN " " emulator ${CONSOLE_PLATFORM_EMULATOR})
    if(emulator MATCHES "[{}]")
      message(FATAL_ERROR "${CONSOLE_PLATFORM}: an RPM's check cannot run ${emulator}")
    endif()
    file(RELATIVE_PATH toolchain ${PROJECT_SOURCE_DIR} ${CONSOLE_PLATFORM_TOOLCHAIN})
    list(APPEND CPACK_CONSOLE_RPM_DEFINES
      "console_cmake_options -DCMAKE_TOOLCHAIN_FILE=${toolchain}"
      "console_emulator ${emulator}" "__strip ${CMAKE_STRIP}" "__objdump ${CMAKE_OBJDUMP}")
  endif()

  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

get_property(compressed DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY console_package_files)
add_custom_target(console_package_files ALL DEPENDS ${compressed})

# Every page passes mandoc -Tlint (style included) and renders without a
# warning from man-db's man --warnings -l.
if(CONSOLE_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_program(CONSOLE_MAN man)
  find_program(CONSOLE_MANDOC mandoc)
  foreach(name IN LISTS CONSOLE_PROGRAMS)
    if(CONSOLE_MAN)
      add_test(NAME Man.${name}
        COMMAND ${CMAKE_COMMAND} -DMAN=${CONSOLE_MAN} -DPAGE=${man_dir}/${name}.1
          -P ${PROJECT_SOURCE_DIR}/cmake/check-man.cmake)
    endif()
    if(CONSOLE_MANDOC)
      add_test(NAME Mandoc.${name} COMMAND ${CONSOLE_MANDOC} -Tlint -W style ${man_dir}/${name}.1)
      set_tests_properties(Mandoc.${name} PROPERTIES FAIL_REGULAR_EXPRESSION ".")
    endif()
  endforeach()
  if(NOT CONSOLE_MAN)
    message(STATUS "No man: the manual pages are not rendered (apt-get install man-db)")
  endif()
  if(NOT CONSOLE_MANDOC)
    message(STATUS "No mandoc: the manual pages are not linted (apt-get install mandoc)")
  endif()
endif()

# What cpack does for each generator: the components it takes and its file
# name; with the dates and modes of every package (console_cpack_reproducible).
set(project_config "")
foreach(generator IN ITEMS DEB External TGZ ZIP NSIS)
  set(projects "")
  if(generator STREQUAL "External")
    set(with_programs "")
  else()
    set(with_programs Unspecified)
  endif()
  foreach(component IN ITEMS ${with_programs} ${components_${generator}})
    list(APPEND projects "${PROJECT_BINARY_DIR}" "${PROJECT_NAME}" "${component}" "/")
  endforeach()
  string(APPEND project_config "if(CPACK_GENERATOR STREQUAL \"${generator}\")\n"
    "  set(CPACK_INSTALL_CMAKE_PROJECTS \"${projects}\")\n")
  if(generator STREQUAL "DEB" AND architecture)
    # The .deb's architecture, for dpkg-shlibdeps, which cpack runs: it
    # looks for the libraries of that architecture (/usr/lib/<multiarch>,
    # installed with dpkg --add-architecture) and the packages that hold them.
    string(APPEND project_config "  set(ENV{DEB_HOST_ARCH} \"${architecture}\")\n")
  endif()
  if(DEFINED prefix_${generator})
    string(APPEND project_config "  set(CPACK_PACKAGING_INSTALL_PREFIX \"${prefix_${generator}}\")\n")
  else()
    string(APPEND project_config "  set(CPACK_PACKAGING_INSTALL_PREFIX \"\")\n")
  endif()
  if(DEFINED file_name_${generator})
    string(APPEND project_config "  set(CPACK_PACKAGE_FILE_NAME \"${file_name_${generator}}\")\n")
  endif()
  string(APPEND project_config "endif()\n")
endforeach()
console_cpack_reproducible("${project_config}")
set(CPACK_CONSOLE_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_CONSOLE_PROGRAMS "${CONSOLE_PROGRAMS}")

list(JOIN generators ";" CPACK_GENERATOR)
if(NOT CONSOLE_PLATFORM)
  message(STATUS "No platform (CONSOLE_PLATFORM, platforms.txt): no package is made")
elseif(NOT CONSOLE_PLATFORM_PACKAGES)
  message(STATUS "${CONSOLE_PLATFORM} is not packaged (platforms.txt)")
elseif(NOT generators)
  message(WARNING "No package can be made here: cpack has no generator")
else()
  message(STATUS "Packages: ${generators}")
endif()

include(CPack)
