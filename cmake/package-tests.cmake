# The checks of the packages this build makes, as tests (tests/packages/),
# labelled by kind: package (each package unpacked or installed into a
# scratch root, its files, every program run on its sample), lint (lintian,
# rpmlint) and reproducible (a second build, the same bytes). They test
# what cpack made, so they run after it: the test presets NAME-packages,
# the last step of the workflows that package, and alone with e.g.
#
#   ctest --preset release-packages -L package
#
# The other test presets leave them out. A package the build has not made
# fails its test with a message that says so.
option(CONSOLE_PACKAGE_TESTS "Check the packages this build makes (the tests labelled package, lint and reproducible)" ON)
# In the scope of the file that includes this one: a build with no other
# test (the deb preset's) has these.
if(CONSOLE_PACKAGE_TESTS AND (CONSOLE_PLATFORM_PACKAGES OR CONSOLE_WEB))
  enable_testing()
endif()

set(console_package_checks ${CMAKE_CURRENT_LIST_DIR}/../tests/packages)
cmake_path(NORMAL_PATH console_package_checks)

# A check: console_package_test(NAME LABEL SCRIPT ARGUMENT...), run by bash
# with the programs, their samples and CMake's own commands in its
# environment (tests/packages/lib.sh).
function(console_package_test name label script)
  find_program(CONSOLE_BASH bash REQUIRED)
  add_test(NAME ${name} COMMAND ${CONSOLE_BASH} ${console_package_checks}/${script} ${ARGN})
  string(JOIN " " programs ${CONSOLE_PROGRAMS})
  string(JOIN " " random_programs ${CONSOLE_PROGRAMS_random})
  set_tests_properties(${name} PROPERTIES
    LABELS ${label}
    TIMEOUT 600
    SKIP_RETURN_CODE 77
    ENVIRONMENT "PROGRAMS=${programs};RANDOM_PROGRAMS=${random_programs};SAMPLES=${PROJECT_SOURCE_DIR}/tests/programs/samples;CMAKE=${CMAKE_COMMAND};CPACK=${CMAKE_CPACK_COMMAND}")
endfunction()

# The second build of the preset PRESET in AGAIN, with the cmake options
# given (Reproducible.again, the setup of the comparisons):
# console_reproducible_again(PRESET AGAIN OPTION...)
function(console_reproducible_again preset again)
  console_package_test(Reproducible.again reproducible again.sh ${PROJECT_SOURCE_DIR} ${preset} ${again} ${ARGN})
  # A whole build: the time of one, and the cores it takes (again.sh).
  set_tests_properties(Reproducible.again PROPERTIES
    FIXTURES_SETUP reproducible TIMEOUT 3600 PROCESSORS 4)
  # The first build's SOURCE_DATE_EPOCH (cmake/reproducible.cmake): the
  # commit's time when it was configured, which a commit since, of the
  # same sources, would change.
  set_property(TEST Reproducible.again APPEND PROPERTY ENVIRONMENT SOURCE_DATE_EPOCH=${CONSOLE_SOURCE_DATE_EPOCH})
endfunction()
# Files of this build and their namesakes in AGAIN compared, as the test
# Reproducible.NAME: console_same_test(NAME AGAIN FILE...)
function(console_same_test name again)
  set(pairs "")
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${file})
    list(APPEND pairs ${file} ${again}/${relative})
  endforeach()
  console_package_test(Reproducible.${name} reproducible same.sh ${pairs})
  set_tests_properties(Reproducible.${name} PROPERTIES FIXTURES_REQUIRED reproducible)
endfunction()

# The packages of this platform (CONSOLE_PLATFORM_PACKAGES), their files
# named as package.cmake names them.
function(console_platform_package_tests)
  if(NOT CONSOLE_PACKAGE_TESTS OR NOT CONSOLE_PLATFORM_PACKAGES)
    return()
  endif()
  set(scratch ${CMAKE_BINARY_DIR}/package-tests)
  set(emulator ${CONSOLE_PLATFORM_EMULATOR})
  set(name ${CPACK_PACKAGE_NAME})
  set(version ${PROJECT_VERSION})
  # (CPACK_PACKAGE_FILE_NAME is the source package's after include(CPack).)
  set(file_tarball ${CMAKE_BINARY_DIR}/${name}-${version}-linux-${CONSOLE_PLATFORM_ARCH}.tar.gz)
  set(file_rpm ${CMAKE_BINARY_DIR}/${name}-${version}-1.${CONSOLE_PLATFORM_RPM_ARCH}.rpm)
  set(file_rpm_debuginfo ${CMAKE_BINARY_DIR}/${name}-debuginfo-${version}-1.${CONSOLE_PLATFORM_RPM_ARCH}.rpm)
  # The source RPM: the native build's (cmake/package.cmake).
  if(CMAKE_CROSSCOMPILING)
    set(file_rpm_source "")
  else()
    set(file_rpm_source ${CMAKE_BINARY_DIR}/${name}-${version}-1.src.rpm)
  endif()
  set(file_deb ${CMAKE_BINARY_DIR}/${name}_${version}_${CONSOLE_PLATFORM_ARCH}.deb)
  set(file_zip ${CMAKE_BINARY_DIR}/${name}-${version}-${CONSOLE_PLATFORM_ARCH}.zip)
  set(file_installer ${CMAKE_BINARY_DIR}/${name}-${version}-${CONSOLE_PLATFORM_ARCH}-setup.exe)
  set(file_source ${CONSOLE_SOURCE_TARBALL})

  set(again ${CMAKE_BINARY_DIR}/again)
  set(generator_tarball TGZ)
  set(generator_rpm External)
  set(generator_deb DEB)
  set(generator_zip ZIP)
  set(generator_installer NSIS)
  set(made "")
  foreach(kind IN LISTS CONSOLE_PLATFORM_PACKAGES)
    set(file ${file_${kind}})
    set(missing "${console_missing_${generator_${kind}}}")
    if(missing)
      # The package's tool is not on this machine (package.cmake): its
      # check says so and skips, but fails in CI, which installs every tool.
      console_package_test(Package.${kind} package not-made.sh ${kind} "${missing}")
      continue()
    endif()
    list(APPEND made ${kind})
    if(kind STREQUAL "rpm")
      console_same_test(${kind} ${again} ${file} ${file_rpm_debuginfo} ${file_rpm_source})
    else()
      console_same_test(${kind} ${again} ${file})
    endif()
    if(kind STREQUAL "tarball" OR kind STREQUAL "zip")
      console_package_test(Package.${kind}-owners package owners.sh ${file})
    endif()
    if(kind STREQUAL "source")
      console_package_test(Package.source package source.sh ${file} ${PROJECT_SOURCE_DIR}
        ${CONSOLE_SOURCE_DATE_EPOCH} ${scratch}/source)
      # The README's second command in the unpacked release: a whole
      # workflow, with the cores it takes (source-build.sh).
      console_package_test(Package.source-build package source-build.sh ${file} ${scratch}/source-build)
      set_tests_properties(Package.source Package.source-build PROPERTIES SKIP_RETURN_CODE 77)
      set_tests_properties(Package.source-build PROPERTIES TIMEOUT 3600 PROCESSORS 4)
      # SHA256SUMS over this build's packages, checked by sha256sum -c
      # where they are published together.
      console_package_test(Package.sha256sums package sha256sums.sh ${PROJECT_SOURCE_DIR}/cmake/sha256sums.cmake
        ${CMAKE_BINARY_DIR} ${name} ${version} ${scratch}/sha256sums)
    elseif(kind STREQUAL "tarball")
      console_package_test(Package.tarball package tarball.sh ${file} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        ${scratch}/tarball ${emulator})
      console_package_test(Package.tarball-faults package faults.sh tarball ${file} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        ${scratch}/tarball-faults ${emulator})
      console_package_test(Package.tarball-relink package relink.sh ${file} ${scratch}/tarball-relink ${emulator})
    elseif(kind STREQUAL "rpm")
      if(file_rpm_source)
        set(source_rpm ${file_rpm_source})
      else()
        set(source_rpm -)
      endif()
      console_package_test(Package.rpm package rpm.sh ${file} ${source_rpm} ${scratch}/rpm-root ${emulator})
      console_package_test(Package.rpm-hardened package rpm-hardened.sh ${file} ${file_rpm_debuginfo}
        ${scratch}/rpm-hardened)
      console_package_test(Lint.rpm lint lint-rpm.sh ${PROJECT_SOURCE_DIR}/packaging/rpmlint.toml
        ${file} ${file_rpm_debuginfo} ${file_rpm_source})
    elseif(kind STREQUAL "deb")
      console_package_test(Package.deb package deb.sh ${file} ${CONSOLE_PLATFORM_ARCH} ${scratch}/deb-root
        ${emulator})
      console_package_test(Package.deb-faults package faults.sh deb ${file} ${CONSOLE_PLATFORM_ARCH}
        ${scratch}/deb-faults ${emulator})
      console_package_test(Package.deb-hardened package deb-hardened.sh ${file} ${scratch}/deb-hardened
        ${CMAKE_CXX_COMPILER})
      console_package_test(Lint.deb lint lint-deb.sh ${file})
      if(CONSOLE_DPKG_BUILDFLAGS)
        console_package_test(Lint.deb-flags lint deb-flags.sh ${PROJECT_SOURCE_DIR} ${CONSOLE_PLATFORM}
          ${CMAKE_BINARY_DIR} ${scratch}/deb-flags)
      endif()
    elseif(kind STREQUAL "zip")
      console_package_test(Package.zip package zip.sh ${file} ${scratch}/zip ${emulator})
      console_package_test(Package.zip-faults package faults.sh zip ${file} ${scratch}/zip-faults)
    elseif(kind STREQUAL "installer")
      # The prefix is the emulator's last word (cmake/wine-run ... PREFIX).
      list(GET emulator -1 prefix)
      # Upgraded over an installer of the first release's kind: CPack's own
      # script, with the one uninstall key that both architectures shared
      # (Package.legacy-installer, from this build).
      set(legacy ${CMAKE_BINARY_DIR}/legacy-installer)
      if(CONSOLE_PLATFORM_ARCH STREQUAL "win64")
        set(legacy_root "$PROGRAMFILES64")
      else()
        set(legacy_root "$PROGRAMFILES")
      endif()
      add_test(NAME Package.legacy-installer
        COMMAND ${CMAKE_CPACK_COMMAND} -G NSIS -B ${legacy} -D CPACK_MODULE_PATH=
          -D CPACK_PACKAGE_INSTALL_REGISTRY_KEY=${name} -D CPACK_NSIS_MODIFY_PATH=ON
          -D CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL=ON -D CPACK_NSIS_INSTALL_ROOT=${legacy_root}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(Package.legacy-installer PROPERTIES
        LABELS package FIXTURES_SETUP legacy-installer TIMEOUT 600)
      console_package_test(Package.installer package installer.sh URL=${CONSOLE_RELEASES_URL} ${prefix} ${file}
        LEGACY=${legacy}/${name}-${version}-${CONSOLE_PLATFORM_ARCH}-setup.exe ${emulator})
      # The 64-bit build's prefix runs the 32-bit installer too, made here
      # from the windows-x86 preset (Package.win32-installer), beside its own.
      if(CONSOLE_PLATFORM_ARCH STREQUAL "win64")
        set(win32 ${CMAKE_BINARY_DIR}/win32-installer)
        console_package_test(Package.win32-installer package build.sh ${PROJECT_SOURCE_DIR} windows-x86 ${win32} NSIS
          -DCONSOLE_TESTS=OFF -DCONSOLE_PACKAGE_TESTS=OFF -DCONSOLE_RELEASES_URL=${CONSOLE_RELEASES_URL})
        set_tests_properties(Package.win32-installer PROPERTIES
          FIXTURES_SETUP win32-installer TIMEOUT 3600 PROCESSORS 4)
        console_package_test(Package.installers package installer.sh URL=${CONSOLE_RELEASES_URL} ${prefix} ${file}
          ${win32}/${name}-${version}-win32-setup.exe ${emulator})
      endif()
    endif()
  endforeach()

  # Under wine, one wine server for the run: the tests' own fixture
  # (tests/CMakeLists.txt), or where no test is built, one of the same
  # names here. The checks that use the prefix take it one at a time; the
  # installer's, which ends the server to read the registry, runs alone.
  set(wine_tests "")
  foreach(kind IN ITEMS zip installer)
    if(kind IN_LIST made)
      list(APPEND wine_tests Package.${kind})
    endif()
  endforeach()
  if(TEST Package.installers)
    list(APPEND wine_tests Package.installers)
  endif()
  if(wine_tests)
    if(NOT CONSOLE_TESTS)
      add_test(NAME wine.start COMMAND ${emulator} --start)
      add_test(NAME wine.stop COMMAND ${emulator} --stop)
      set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
      set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
    endif()
    set_tests_properties(${wine_tests} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine-prefix)
    if("installer" IN_LIST made)
      set_tests_properties(Package.installer PROPERTIES RUN_SERIAL ON)
      set_property(TEST Package.installer APPEND PROPERTY FIXTURES_REQUIRED legacy-installer)
    endif()
    if(TEST Package.installers)
      set_tests_properties(Package.installers PROPERTIES RUN_SERIAL ON)
      set_property(TEST Package.installers APPEND PROPERTY FIXTURES_REQUIRED win32-installer)
    endif()
  endif()

  set(programs "")
  foreach(program IN LISTS CONSOLE_PROGRAMS)
    list(APPEND programs ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program}${CMAKE_EXECUTABLE_SUFFIX})
  endforeach()
  console_same_test(programs ${again} ${programs})
  # ... and a file that differs from its namesake by a byte is caught.
  if(made)
    list(GET made 0 kind)
    console_package_test(Reproducible.catches-differences reproducible faults.sh same ${file_${kind}}
      ${scratch}/same-faults)
  endif()
  console_reproducible_again(${CONSOLE_PLATFORM} ${again} -DCONSOLE_TESTS=OFF -DCONSOLE_PACKAGE_TESTS=OFF)
endfunction()

# The web package (web/CMakeLists.txt): console_web_package_tests(ZIP), the
# zip cpack makes there, and the web preset's build made again.
function(console_web_package_tests zip)
  if(NOT CONSOLE_PACKAGE_TESTS)
    return()
  endif()
  console_package_test(Package.web package web-zip.sh ${zip})
  console_package_test(Package.web-owners package owners.sh ${zip})
  console_package_test(Package.web-faults package faults.sh web ${zip} ${CMAKE_BINARY_DIR}/package-tests/web-faults)
  console_package_test(Reproducible.catches-differences reproducible faults.sh same ${zip}
    ${CMAKE_BINARY_DIR}/package-tests/same-faults)
  console_reproducible_again(web ${CMAKE_BINARY_DIR}/again -DCONSOLE_PACKAGE_TESTS=OFF)
  console_same_test(web ${CMAKE_BINARY_DIR}/again ${zip})
endfunction()
