# A Debian package of the eight programs (cpack -G DEB, or the release
# workflow's package step): the programs in /usr/bin, the README in
# /usr/share/doc/<package>/. For Windows a zip (the windows workflow's
# package step): <package>-<version>-win64/ with the README and bin/ with
# the eight .exe files.
set(CPACK_PACKAGE_NAME console-exercises)
set(CPACK_PACKAGE_VENDOR "Console exercises")
set(CPACK_PACKAGE_CONTACT "Console exercises developers <console-exercises@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Eight small console dialogues: arithmetic, symbol lines, random arrays")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "ratiosum, kopecks and factorial ask for numbers and print one result; pointedit and bitdecode transform "
  "one line of symbols; matrixabc, rowminima and minpositive print random arrays and what is derived from them.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Debian's name for the target, not the build machine's.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
  # Static programs depend on nothing; dynamic ones on what they load.
  if(NOT CONSOLE_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
