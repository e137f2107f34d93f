# CONSOLE_DPKG_BUILDFLAGS: every target compiled and linked with Debian's
# flags, as dpkg-buildflags gives them with all of its hardening (PIE,
# -fstack-protector-strong, _FORTIFY_SOURCE, full RELRO and -z now), for a
# package that a distribution takes (the deb presets), those of the
# platform's architecture (DEB_HOST_ARCH, the ARCH of platforms.txt), with
# large-file support (future=+lfs: a 64-bit off_t on i386 and armhf, where
# lintian tags a program without it; nothing on 64-bit ones). Not the path
# fixes: reproducible.cmake maps the folders itself, and dpkg-buildflags
# would name the folder it runs in.
#
# The distribution's flags hold: they are the last of every compile and
# link command, after the build type's and the targets' own options, and
# the build type brings no -O of its own. So the distribution's -O level is
# the one the programs get, DEB_BUILD_OPTIONS=noopt giving -O0, and a
# hardening flag it turns off stays off. Before them go the hardening
# flags that this compiler has and dpkg-buildflags does not give (Debian
# 12's gives neither): -fstack-clash-protection, and -fcf-protection
# where the target has it (x86).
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

# The hardening that the compiler has beyond dpkg-buildflags': each flag
# unless dpkg-buildflags already says something of it.
include(CheckCXXCompilerFlag)
set(extra_hardening "")
foreach(pair IN ITEMS "stack_clash;-fstack-clash-protection" "cf_protection;-fcf-protection")
  list(GET pair 0 id)
  list(GET pair 1 flag)
  string(REGEX REPLACE "^-f" "" name "${flag}")
  if(" ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} " MATCHES " -f(no-)?${name}[ =]")
    continue()
  endif()
  check_cxx_compiler_flag(${flag} CONSOLE_CXX_HAS_${id})
  if(CONSOLE_CXX_HAS_${id})
    list(APPEND extra_hardening ${flag})
  endif()
endforeach()
list(JOIN extra_hardening " " extra_hardening)

# No -O of the build type's: the distribution's is the only one.
foreach(lang IN ITEMS C CXX)
  foreach(config IN ITEMS DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    string(REGEX REPLACE "(^| )-O[^ ]*" "" CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
  endforeach()
endforeach()

# The distribution's flags last in the rules of compiling an object and
# linking a program (the rules' <FLAGS> hold the build type's and the
# targets' options).
set(console_distribution_C_FLAGS "${extra_hardening} ${dpkg_CPPFLAGS} ${dpkg_CFLAGS}")
set(console_distribution_CXX_FLAGS "${extra_hardening} ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS}")
foreach(lang IN ITEMS C CXX)
  string(STRIP "${console_distribution_${lang}_FLAGS}" flags)
  string(REPLACE " -o <OBJECT>" " ${flags} -o <OBJECT>" rule "${CMAKE_${lang}_COMPILE_OBJECT}")
  if(rule STREQUAL CMAKE_${lang}_COMPILE_OBJECT)
    message(FATAL_ERROR "CONSOLE_DPKG_BUILDFLAGS: no \" -o <OBJECT>\" in the rule ${CMAKE_${lang}_COMPILE_OBJECT}")
  endif()
  set(CMAKE_${lang}_COMPILE_OBJECT "${rule}")
  string(REPLACE " <OBJECTS>" " ${flags} ${dpkg_LDFLAGS} <OBJECTS>" rule "${CMAKE_${lang}_LINK_EXECUTABLE}")
  if(rule STREQUAL CMAKE_${lang}_LINK_EXECUTABLE)
    message(FATAL_ERROR "CONSOLE_DPKG_BUILDFLAGS: no \" <OBJECTS>\" in the rule ${CMAKE_${lang}_LINK_EXECUTABLE}")
  endif()
  set(CMAKE_${lang}_LINK_EXECUTABLE "${rule}")
endforeach()
message(STATUS "Distribution flags, last: ${console_distribution_CXX_FLAGS} ${dpkg_LDFLAGS}")
