# Two builds of one commit give the same bytes, wherever they are made:
#
# - SOURCE_DATE_EPOCH stands for every time that the build and its packages
#   would take from the clock: the builder's, else the commit's time (git
#   log -1 %ct), else, in a tree without its history, the time of
#   CMakeLists.txt. It is CONSOLE_SOURCE_DATE_EPOCH here; the linker of a
#   Windows build writes it as the PE time stamp, and CPack dates the files
#   of the .deb and the .zip with it (cmake/package.cmake).
# - No folder of the build machine goes into the programs: the source and
#   build folders are written as relative ones.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(CONSOLE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  set(CONSOLE_SOURCE_DATE_EPOCH "")
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
      RESULT_VARIABLE failed OUTPUT_VARIABLE CONSOLE_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A new commit is a new time: the reflog of HEAD changes with it.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute
        --git-path logs/HEAD
      OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(head_log AND EXISTS "${head_log}")
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
    endif()
  endif()
  if(NOT CONSOLE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt CONSOLE_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
if(NOT CONSOLE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a count of seconds: ${CONSOLE_SOURCE_DATE_EPOCH}")
endif()
message(STATUS "SOURCE_DATE_EPOCH: ${CONSOLE_SOURCE_DATE_EPOCH}")

target_compile_options(console_code INTERFACE
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# MinGW's linker takes the PE time stamp from SOURCE_DATE_EPOCH, else from
# the clock.
if(WIN32)
  foreach(lang IN ITEMS C CXX)
    set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CONSOLE_SOURCE_DATE_EPOCH})
  endforeach()
endif()

# What cpack needs to make the same package from the same commit, for the
# include(CPack) that follows in this directory: SOURCE_DATE_EPOCH and UTC
# for every date it writes (an archive's DOS times are local ones), and the
# tree it packs set to fixed modes and dates whatever the umask
# (package-tree.cmake), the members of a .deb too (package-deb-modes.cmake),
# and every member of a tarball or zip root's (package-owners.cmake).
# CONFIG is more of the per-generator config file that cpack reads
# (CPACK_PROJECT_CONFIG_FILE).
function(console_cpack_reproducible config)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY CONTENT
    "set(ENV{SOURCE_DATE_EPOCH} \"${CONSOLE_SOURCE_DATE_EPOCH}\")\nset(ENV{TZ} UTC0)\n${config}")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake PARENT_SCOPE)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package-tree.cmake PARENT_SCOPE)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package-deb-modes.cmake
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package-owners.cmake PARENT_SCOPE)
endfunction()
