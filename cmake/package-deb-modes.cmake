# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it made: CPack
# writes the members of a .deb (debian-binary, control.tar.gz,
# data.tar.gz) with the modes that the umask gave its scratch files, so
# every member's mode is set here to 0644, as dpkg-deb writes it. An ar
# archive is "!<arch>\n", then each member's 60-byte header (its mode in
# the 8 bytes from 40, its size in the 10 from 48) and its bytes, padded to
# an even length.
find_program(dd dd)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  if(NOT dd)
    message(FATAL_ERROR "No dd to set the modes of ${package}'s members")
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(at 8)
  while(at LESS size)
    file(READ "${package}" member_size OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${member_size}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no member header at ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "100644  "
      COMMAND ${dd} of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package}: the mode of the member at ${at} could not be set")
    endif()
    math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
