# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it made: every
# member of a tarball or zip belongs to root, owner 0 and group 0, whoever
# built it. CPack's archives record the owner of the files it packed, the
# builder; unpacked by root (sudo tar -x into /opt) the programs would be
# the builder's, writable by whoever built them.
#
# - A tarball is unpacked, modes and dates as they are, and packed again
#   by GNU tar: the same members in the same order, owner root:0 and group
#   root:0, ustar, compressed with gzip -9n (no name, no time).
# - In a zip, the owner is in the Unix extra fields of each member (ux,
#   0x7875; Ux, 0x7855; UX, 0x5855), in its local header and in the
#   central directory: their ids are set to 0 where they are. A zip's
#   integers are little-endian; its end record is its last 22 bytes (no
#   comment), with the count of members at 10, and the central
#   directory's offset at 16.
find_program(CONSOLE_OWNERS_TAR NAMES gtar tar)
find_program(CONSOLE_OWNERS_GZIP gzip)
find_program(CONSOLE_OWNERS_DD dd)

# The little-endian integer of SIZE bytes at AT of HEX, the hex digits of
# some bytes: console_le(OUT HEX AT SIZE)
function(console_le out hex at size)
  set(digits "")
  math(EXPR last "${at} + ${size} - 1")
  foreach(byte RANGE ${last} ${at} -1)
    math(EXPR from "${byte} * 2")
    string(SUBSTRING "${hex}" ${from} 2 pair)
    string(APPEND digits "${pair}")
  endforeach()
  math(EXPR value "0x${digits}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# SIZE zero bytes written at AT of FILE.
function(console_zero file at size)
  execute_process(COMMAND ${CONSOLE_OWNERS_DD} if=/dev/zero of=${file} bs=1 seek=${at} count=${size}
      conv=notrunc status=none
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${file}: ${size} bytes at ${at} could not be set to 0")
  endif()
endfunction()

# The ids of the Unix extra fields of the extra field of SIZE bytes at AT
# of ZIP set to 0.
function(console_zip_owners zip at size)
  if(size EQUAL 0)
    return()
  endif()
  file(READ "${zip}" extra OFFSET ${at} LIMIT ${size} HEX)
  set(field 0)
  while(field LESS size)
    console_le(tag "${extra}" ${field} 2)
    math(EXPR data "${field} + 2")
    console_le(data_size "${extra}" ${data} 2)
    math(EXPR data "${field} + 4")
    math(EXPR data_at "${at} + ${data}")
    if(tag EQUAL 30837)  # 0x7875: version 1, uid size, uid, gid size, gid
      math(EXPR uid_size_at "${data} + 1")
      console_le(uid_size "${extra}" ${uid_size_at} 1)
      math(EXPR gid_size_at "${uid_size_at} + 1 + ${uid_size}")
      console_le(gid_size "${extra}" ${gid_size_at} 1)
      math(EXPR uid_at "${data_at} + 2")
      math(EXPR gid_at "${data_at} + 3 + ${uid_size}")
      console_zero("${zip}" ${uid_at} ${uid_size})
      console_zero("${zip}" ${gid_at} ${gid_size})
    elseif(tag EQUAL 30805 AND data_size GREATER_EQUAL 4)  # 0x7855: uid, gid (2 bytes each)
      console_zero("${zip}" ${data_at} 4)
    elseif(tag EQUAL 22613 AND data_size GREATER_EQUAL 12)  # 0x5855: atime, mtime, uid, gid
      math(EXPR ids_at "${data_at} + 8")
      console_zero("${zip}" ${ids_at} 4)
    endif()
    math(EXPR field "${field} + 4 + ${data_size}")
  endwhile()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    if(NOT CONSOLE_OWNERS_TAR OR NOT CONSOLE_OWNERS_GZIP)
      message(FATAL_ERROR "No tar or gzip to make ${package}'s members root's")
    endif()
    set(work "${package}.owners")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}/tree")
    execute_process(COMMAND ${CONSOLE_OWNERS_TAR} -xpzf ${package} -C ${work}/tree RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package} could not be unpacked")
    endif()
    execute_process(COMMAND ${CONSOLE_OWNERS_TAR} -tzf ${package} OUTPUT_FILE ${work}/members
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package} could not be listed")
    endif()
    execute_process(
      COMMAND ${CONSOLE_OWNERS_TAR} -c --format=ustar --owner=root:0 --group=root:0
        -C ${work}/tree --no-recursion --verbatim-files-from -T ${work}/members
      COMMAND ${CONSOLE_OWNERS_GZIP} -9n
      OUTPUT_FILE ${work}/packed.tar.gz
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package} could not be packed again")
    endif()
    file(RENAME "${work}/packed.tar.gz" "${package}")
    file(REMOVE_RECURSE "${work}")
  elseif(package MATCHES "\\.zip$")
    if(NOT CONSOLE_OWNERS_DD)
      message(FATAL_ERROR "No dd to make ${package}'s members root's")
    endif()
    file(SIZE "${package}" size)
    math(EXPR end "${size} - 22")
    file(READ "${package}" record OFFSET ${end} LIMIT 22 HEX)
    if(NOT record MATCHES "^504b0506")
      message(FATAL_ERROR "${package}: no end record in its last 22 bytes (a comment?)")
    endif()
    console_le(members "${record}" 10 2)
    console_le(at "${record}" 16 4)
    if(members EQUAL 0)
      continue()
    endif()
    foreach(member RANGE 1 ${members})
      file(READ "${package}" header OFFSET ${at} LIMIT 46 HEX)
      if(NOT header MATCHES "^504b0102")
        message(FATAL_ERROR "${package}: no central directory entry at ${at}")
      endif()
      console_le(name_size "${header}" 28 2)
      console_le(extra_size "${header}" 30 2)
      console_le(comment_size "${header}" 32 2)
      console_le(local "${header}" 42 4)
      math(EXPR extra_at "${at} + 46 + ${name_size}")
      console_zip_owners("${package}" ${extra_at} ${extra_size})
      file(READ "${package}" local_header OFFSET ${local} LIMIT 30 HEX)
      if(NOT local_header MATCHES "^504b0304")
        message(FATAL_ERROR "${package}: no local header at ${local}")
      endif()
      console_le(local_name_size "${local_header}" 26 2)
      console_le(local_extra_size "${local_header}" 28 2)
      math(EXPR local_extra_at "${local} + 30 + ${local_name_size}")
      console_zip_owners("${package}" ${local_extra_at} ${local_extra_size})
      math(EXPR at "${extra_at} + ${extra_size} + ${comment_size}")
    endforeach()
  endif()
endforeach()
