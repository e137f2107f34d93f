# The source release of the build's sources, PACKAGE-VERSION.tar.gz in the
# build folder (cmake/source-tarball.cmake says what it holds), made by
# the target source-release; with every build of a platform that packs
# "source" or an RPM (platforms.txt). The binary packages name it: by its address
# where the release is published at a known address (CONSOLE_RELEASES_URL),
# else by its file name.
#
# And SHA256SUMS, the sums of every file of a release: the target
# sha256sums writes it in this build folder, over the packages that the
# build folders beside this one hold (build/*/, cmake/sha256sums.cmake).
set(CONSOLE_RELEASES_URL "" CACHE STRING
  "The address of the folder where the release's files are published, with no / at the end; empty where none is known")
if(CONSOLE_RELEASES_URL MATCHES "/$")
  message(FATAL_ERROR "CONSOLE_RELEASES_URL ends with /: ${CONSOLE_RELEASES_URL}")
elseif(NOT CONSOLE_RELEASES_URL STREQUAL "" AND NOT CONSOLE_RELEASES_URL MATCHES "^https?://[^\" ]+$")
  message(FATAL_ERROR "CONSOLE_RELEASES_URL must be an http(s) address: ${CONSOLE_RELEASES_URL}")
endif()
set(CONSOLE_SOURCE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
set(CONSOLE_SOURCE_TARBALL ${PROJECT_BINARY_DIR}/${CONSOLE_SOURCE_NAME}.tar.gz)
if(CONSOLE_RELEASES_URL)
  set(CONSOLE_SOURCE_RELEASE ${CONSOLE_RELEASES_URL}/${CONSOLE_SOURCE_NAME}.tar.gz)
else()
  set(CONSOLE_SOURCE_RELEASE ${CONSOLE_SOURCE_NAME}.tar.gz)
endif()

find_program(CONSOLE_TAR tar)
find_program(CONSOLE_GZIP_COMMAND gzip)
if(CONSOLE_TAR AND CONSOLE_GZIP_COMMAND)
  # With every build of a platform that packs it or an RPM, built from it.
  if("source" IN_LIST CONSOLE_PLATFORM_PACKAGES OR "rpm" IN_LIST CONSOLE_PLATFORM_PACKAGES)
    set(all ALL)
  else()
    set(all "")
  endif()
  add_custom_target(source-release ${all}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DOUTPUT=${CONSOLE_SOURCE_TARBALL}
      -DNAME=${CONSOLE_SOURCE_NAME} -DEPOCH=${CONSOLE_SOURCE_DATE_EPOCH}
      -DTAR=${CONSOLE_TAR} -DGZIP=${CONSOLE_GZIP_COMMAND}
      -P ${CMAKE_CURRENT_LIST_DIR}/source-tarball.cmake
    BYPRODUCTS ${CONSOLE_SOURCE_TARBALL}
    COMMENT "The source release ${CONSOLE_SOURCE_NAME}.tar.gz"
    VERBATIM)
elseif("source" IN_LIST CONSOLE_PLATFORM_PACKAGES OR "rpm" IN_LIST CONSOLE_PLATFORM_PACKAGES)
  message(FATAL_ERROR "No tar or gzip: no source release can be made (apt-get install tar gzip)")
endif()

get_filename_component(builds_dir ${PROJECT_BINARY_DIR} DIRECTORY)
add_custom_target(sha256sums
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PROJECT_BINARY_DIR}/SHA256SUMS -DBUILDS=${builds_dir}
    -DPACKAGE=${CPACK_PACKAGE_NAME} -DVERSION=${PROJECT_VERSION}
    -P ${CMAKE_CURRENT_LIST_DIR}/sha256sums.cmake
  BYPRODUCTS ${PROJECT_BINARY_DIR}/SHA256SUMS
  COMMENT "SHA256SUMS of the packages in ${builds_dir}/*/"
  VERBATIM)
