# The packages of the programs (cpack, or a workflow's package step). The
# platform's line of platforms.txt says which are made, and for what
# architecture (CONSOLE_PLATFORM_PACKAGES, _ARCH, _RPM_ARCH); a build with
# no platform makes none. Each kind takes programs linked its way:
#
# - Static Linux programs (CONSOLE_STATIC, the default): tarball,
#   <package>-<version>-linux-<architecture>.tar.gz, one folder of that
#   name with bin/, man/man1/, README.txt, LICENSE and the notices of the
#   libraries linked in; rpm, <package>-<version>-1.<arch>.rpm, the programs
#   in /usr/bin.
# - Dynamic Linux programs (-DCONSOLE_STATIC=OFF; the deb preset, with
#   Debian's hardening flags): deb, <package>_<version>_<architecture>.deb,
#   the programs in /usr/bin depending on the libraries they load, as
#   dpkg-shlibdeps finds them.
# - Windows: zip, <package>-<version>-win64.zip (win32 for 32-bit), and
#   installer, <package>-<version>-win64-setup.exe (CPack's NSIS).
#
# Each generator installs the components it takes (CPackProjectConfig.cmake,
# written below): the programs, then its own files. An RPM or NSIS
# generator whose tool is missing at configure time is left out with a
# message; the rest are made.
#
# The programs are those of programs.txt; every one has its page,
# man/<name>.1, and its line of programs.txt says what it does. Every file
# is dated SOURCE_DATE_EPOCH (cmake/reproducible.cmake), its mode set
# whatever the umask (cmake/package-tree.cmake), archives dated in UTC and
# compressed with no name or time in them, so that two builds of one commit
# give the same package.
set(CONSOLE_MAINTAINER "Console exercises maintainers <maintainers@console-exercises.example.org>"
  CACHE STRING "Who answers for the packages: \"Name <address>\"")
if(NOT CONSOLE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "CONSOLE_MAINTAINER must be \"Name <address>\": ${CONSOLE_MAINTAINER}")
endif()

set(CPACK_PACKAGE_NAME console-exercises)
set(CPACK_PACKAGE_VENDOR "Console exercises")
set(CPACK_PACKAGE_CONTACT "${CONSOLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classroom console dialogues: arithmetic, symbol lines, random arrays")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${CPACK_PACKAGE_NAME})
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

# The source packages of the C and C++ run-time libraries that the
# compiler at hand links in, as "name (= version)"; empty where dpkg-query
# does not know them.
function(console_runtime_sources out)
  find_program(CONSOLE_DPKG_QUERY dpkg-query)
  set(sources "")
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
        list(APPEND sources "${source}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES sources)
    list(SORT sources)
  endif()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

set(generators "")
# A generator whose tool is missing: left out, with a message.
function(console_generator_needs generator tool package)
  find_program(CONSOLE_${generator}_TOOL ${tool})
  if(CONSOLE_${generator}_TOOL)
    set(generators ${generators} ${generator} PARENT_SCOPE)
  else()
    message(STATUS "No ${tool}: no ${generator} package is made (apt-get install ${package})")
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
  set(linked_for tarball rpm)
  set(linked_as "static Linux programs")
elseif(NOT WASI)
  set(linked_for deb)
  set(linked_as "dynamic Linux programs")
else()
  set(linked_for "")
  set(linked_as "WebAssembly modules")
endif()
foreach(kind IN LISTS CONSOLE_PLATFORM_PACKAGES)
  if(NOT kind IN_LIST linked_for)
    message(FATAL_ERROR "platforms.txt: ${CONSOLE_PLATFORM} packs a ${kind}, which takes no ${linked_as}")
  endif()
endforeach()

# The component each generator takes besides the programs' (Unspecified).
set(components_DEB deb man)
set(components_RPM rpm man)
set(components_TGZ archive)
set(components_ZIP windows)
set(components_NSIS windows)
set(prefix_DEB /usr)
set(prefix_RPM /usr)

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
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  else()
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
  endif()
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${architecture})
  set(file_name_NSIS ${CPACK_PACKAGE_FILE_NAME}-setup)
  # The installer: the licence page, Program Files, an uninstaller in
  # Windows' list, the folder on PATH if the user asks, and a Start-menu
  # entry that opens a console in the programs' folder.
  set(CPACK_NSIS_PACKAGE_NAME "Console exercises ${PROJECT_VERSION}")
  set(CPACK_NSIS_DISPLAY_NAME "Console exercises ${PROJECT_VERSION}")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${CPACK_PACKAGE_NAME})
  set(CPACK_NSIS_MODIFY_PATH ON)
  # No file dates in the installer: they would be those of cpack's own files.
  # And the vendor's key taken away once the uninstaller has emptied it.
  set(CPACK_NSIS_DEFINES "SetDateSave off\nFunction un.onUninstSuccess\n  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"\nFunctionEnd")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_NSIS_CONTACT "${CONSOLE_MAINTAINER}")
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Console exercises (command prompt).lnk\" \"$SYSDIR\\cmd.exe\" '/K \"cd /d $INSTDIR\\bin && type ..\\README.txt\"' \"\" \"\" SW_SHOWNORMAL \"\" \"A command prompt in the folder of the programs\"")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "Delete \"$SMPROGRAMS\\$MUI_TEMP\\Console exercises (command prompt).lnk\"")
else()
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
  console_runtime_sources(runtime_sources)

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
      set(readme_licence "LICENSE is the programs' licence. They hold parts of the C and C++ run-time libraries of GCC and glibc: NOTICES-GCC.txt and NOTICES-GLIBC.txt give their notices, BUILT-WITH.txt the versions. NEWS.md lists the changes.")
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
    list(JOIN runtime_sources "\n" built_with)
    file(CONFIGURE OUTPUT ${package_files_dir}/BUILT-WITH.txt CONTENT
      "The C and C++ run-time libraries linked into the programs come from\nthese Debian source packages:\n\n${built_with}\n")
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
    if("rpm" IN_LIST CONSOLE_PLATFORM_PACKAGES)
      console_generator_needs(RPM rpmbuild rpm)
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

  # The RPM: the programs and their pages, the README and NEWS as its
  # documentation, the licence where RPM has it; none of the standard
  # directories is its own. rpmlint's config says why what it silences is
  # silenced (packaging/rpmlint.toml).
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${rpm_architecture})
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_GROUP "Applications/Education")
  set(CPACK_RPM_PACKAGE_RELEASE 1)
  set(CPACK_RPM_PACKAGE_SUMMARY "Classroom console dialogues: arithmetic, symbol lines, random arrays")
  set(CPACK_RPM_PACKAGE_DESCRIPTION "${rpm_description}")
  set(CPACK_RPM_PACKAGE_URL "https://console-exercises.example.org/")
  set(CPACK_RPM_PACKAGE_AUTOREQPROV OFF)
  set(CPACK_RPM_COMPRESSION_TYPE xz)
  set(CPACK_RPM_CHANGELOG_FILE ${package_files_dir}/rpm/changelog)
  include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
  console_rpm_changelog(${PROJECT_SOURCE_DIR}/NEWS.md ${CPACK_RPM_CHANGELOG_FILE})
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/doc /usr/share/licenses)
  set(CPACK_RPM_INSTALL_WITH_EXEC ON)
  console_user_readme(rpm ${package_files_dir}/rpm/README)
  install(FILES ${package_files_dir}/rpm/README ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION ${doc_dir} COMPONENT rpm)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${CPACK_PACKAGE_NAME}
    COMPONENT rpm)
  # The build's own date and host, the files' times no later than it, and
  # the cross target's own strip; no debug package.
  if(CMAKE_CROSSCOMPILING AND CMAKE_STRIP)
    set(rpm_strip "%define __strip ${CMAKE_STRIP}\n%define __objdump ${CMAKE_OBJDUMP}\n")
  else()
    set(rpm_strip "")
  endif()
  set(CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${CONSOLE_MAINTAINER}\n%define _buildhost reproducible\n%define use_source_date_epoch_as_buildtime 1\n%define clamp_mtime_to_source_date_epoch 1\n%define source_date_epoch_from_changelog 0\n%define debug_package %{nil}\n%define _build_id_links none\n${rpm_strip}")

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
foreach(generator IN ITEMS DEB RPM TGZ ZIP NSIS)
  set(projects "")
  foreach(component IN ITEMS Unspecified ${components_${generator}})
    list(APPEND projects "${PROJECT_BINARY_DIR}" "${PROJECT_NAME}" "${component}" "/")
  endforeach()
  string(APPEND project_config "if(CPACK_GENERATOR STREQUAL \"${generator}\")\n"
    "  set(CPACK_INSTALL_CMAKE_PROJECTS \"${projects}\")\n")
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
