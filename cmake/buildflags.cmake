# CONSOLE_DPKG_BUILDFLAGS: every target compiled and linked with Debian's
# flags, as dpkg-buildflags gives them with all of its hardening (PIE,
# -fstack-protector-strong, _FORTIFY_SOURCE, full RELRO and -z now), for a
# package that a distribution takes (the deb presets), those of the
# platform's architecture (DEB_HOST_ARCH, the ARCH of platforms.txt), with
# large-file support (future=+lfs: a 64-bit off_t on i386 and armhf, where
# lintian tags a program without it; nothing on 64-bit ones). The build
# type's own flags come after them. Not the path fixes:
# reproducible.cmake maps the folders itself, and dpkg-buildflags would name
# the folder it runs in.
option(CONSOLE_DPKG_BUILDFLAGS "Compile and link with Debian's flags, hardening included (dpkg-buildflags)" OFF)
if(NOT CONSOLE_DPKG_BUILDFLAGS)
  return()
endif()
if(CONSOLE_STATIC)
  message(FATAL_ERROR "CONSOLE_DPKG_BUILDFLAGS is for dynamic programs: add -DCONSOLE_STATIC=OFF")
endif()
find_program(CONSOLE_DPKG_BUILDFLAGS_COMMAND dpkg-buildflags)
if(NOT CONSOLE_DPKG_BUILDFLAGS_COMMAND)
  message(FATAL_ERROR "CONSOLE_DPKG_BUILDFLAGS: no dpkg-buildflags (apt-get install dpkg-dev)")
endif()
set(dpkg_host_arch "")
if(CONSOLE_PLATFORM_ARCH)
  set(dpkg_host_arch DEB_HOST_ARCH=${CONSOLE_PLATFORM_ARCH})
endif()
foreach(flags IN ITEMS CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env
      "DEB_BUILD_MAINT_OPTIONS=hardening=+all future=+lfs reproducible=-fixfilepath,-fixdebugpath" ${dpkg_host_arch}
      ${CONSOLE_DPKG_BUILDFLAGS_COMMAND} --get ${flags}
    RESULT_VARIABLE failed OUTPUT_VARIABLE dpkg_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${flags} failed")
  endif()
endforeach()
message(STATUS "dpkg-buildflags: ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} ${dpkg_LDFLAGS}")
# In CMAKE_<LANG>_FLAGS, so that the build type's flags come after them.
string(APPEND CMAKE_C_FLAGS " ${dpkg_CPPFLAGS} ${dpkg_CFLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${dpkg_LDFLAGS}")
