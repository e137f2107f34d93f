# cpack's External generator (cmake/package.cmake): the RPM and the source
# RPM (-ba; a cross build the RPM alone, -bb), built by rpmbuild from the source release and its build file in a
# scratch _topdir of their own, dated SOURCE_DATE_EPOCH (the build time,
# and no file of the packages later), from the host "reproducible", the
# documentation in folders named as the package, as on Fedora. The
# build requirements are not asked of RPM's database (--nodeps): on a
# machine that is no RPM distribution, it holds none of the tools there.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "package-rpm.cmake: no SOURCE_DATE_EPOCH (CPackProjectConfig.cmake sets it)")
endif()
foreach(variable IN ITEMS CPACK_CONSOLE_RPMBUILD CPACK_CONSOLE_RPM_MODE CPACK_CONSOLE_RPM_RECIPE CPACK_CONSOLE_RPM_ARCH
    CPACK_CONSOLE_SOURCE_TARBALL)
  if("${${variable}}" STREQUAL "")
    message(FATAL_ERROR "package-rpm.cmake: no ${variable}")
  endif()
endforeach()
if(NOT EXISTS ${CPACK_CONSOLE_SOURCE_TARBALL})
  message(FATAL_ERROR "No source release ${CPACK_CONSOLE_SOURCE_TARBALL}: build the target source-release first")
endif()
set(defines "")
foreach(define IN LISTS CPACK_CONSOLE_RPM_DEFINES)
  list(APPEND defines --define "${define}")
endforeach()
set(top ${CPACK_TEMPORARY_DIRECTORY}/rpmbuild)
file(REMOVE_RECURSE ${top})
file(MAKE_DIRECTORY ${top}/SOURCES ${top}/SPECS)
# Their modes and times go into the source RPM: the same whatever the umask,
# dated SOURCE_DATE_EPOCH whenever the files were made.
file(COPY ${CPACK_CONSOLE_SOURCE_TARBALL} DESTINATION ${top}/SOURCES
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY ${CPACK_CONSOLE_RPM_RECIPE} DESTINATION ${top}/SPECS
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
get_filename_component(recipe_name ${CPACK_CONSOLE_RPM_RECIPE} NAME)
get_filename_component(tarball_name ${CPACK_CONSOLE_SOURCE_TARBALL} NAME)
execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} ${top}/SOURCES/${tarball_name} ${top}/SPECS/${recipe_name}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "touch -d @$ENV{SOURCE_DATE_EPOCH} failed in ${top}")
endif()
# The source RPM records its files' owner, the builder's: root's whoever
# builds, through fakeroot where the builder is not root.
set(as_root "")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  find_program(CONSOLE_FAKEROOT fakeroot)
  if(NOT CONSOLE_FAKEROOT)
    message(FATAL_ERROR "rpmbuild as uid ${uid} needs fakeroot, for root's owner in the source RPM (apt-get install fakeroot)")
  endif()
  set(as_root ${CONSOLE_FAKEROOT})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH} TZ=UTC0 LC_ALL=C GIT_CEILING_DIRECTORIES=${top}
    ${as_root} ${CPACK_CONSOLE_RPMBUILD} ${CPACK_CONSOLE_RPM_MODE} --nodeps --target ${CPACK_CONSOLE_RPM_ARCH}
    --define "_topdir ${top}"
    --define "_buildhost reproducible"
    --define "use_source_date_epoch_as_buildtime 1"
    --define "clamp_mtime_to_source_date_epoch 1"
    --define "source_date_epoch_from_changelog 0"
    --define "_docdir_fmt %%{NAME}"
    ${defines}
    ${top}/SPECS/${recipe_name}
  OUTPUT_FILE ${top}.log ERROR_FILE ${top}.log
  RESULT_VARIABLE failed)
if(failed)
  file(READ ${top}.log log)
  message(FATAL_ERROR "rpmbuild -ba failed:\n${log}")
endif()
file(GLOB built ${top}/RPMS/*/*.rpm ${top}/SRPMS/*.rpm)
if(NOT built)
  message(FATAL_ERROR "rpmbuild -ba made no package (${top}.log)")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${built})
