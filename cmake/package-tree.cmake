cmake_policy(SET CMP0057 NEW)
# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the tree it is about to pack,
# CPACK_TEMPORARY_INSTALL_DIRECTORY: every folder 0755, every program 0755,
# every other file 0644, whatever the umask of the build was; and no
# .comment section (the compilers' names and versions) in a Linux program.
set(tree "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE files LIST_DIRECTORIES true "${tree}/*")
list(APPEND files "${tree}")
foreach(path IN LISTS files)
  if(IS_SYMLINK "${path}")
    continue()
  elseif(IS_DIRECTORY "${path}")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  else()
    get_filename_component(folder "${path}" DIRECTORY)
    get_filename_component(name "${path}" NAME_WE)
    get_filename_component(folder "${folder}" NAME)
    if(folder STREQUAL "bin" AND name IN_LIST CPACK_CONSOLE_PROGRAMS)
      if(CPACK_CONSOLE_OBJCOPY AND NOT path MATCHES "\\.exe$")
        execute_process(COMMAND ${CPACK_CONSOLE_OBJCOPY} --remove-section=.comment "${path}"
          RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR "${CPACK_CONSOLE_OBJCOPY} --remove-section=.comment ${path} failed")
        endif()
      endif()
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endif()
endforeach()

# Every file and folder dated SOURCE_DATE_EPOCH, for the generators that
# take the dates from the tree (NSIS) rather than clamp them.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  find_program(touch touch)
  if(touch)
    execute_process(COMMAND ${touch} -h -d @$ENV{SOURCE_DATE_EPOCH} ${files} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "touch -d @$ENV{SOURCE_DATE_EPOCH} failed on the package's tree")
    endif()
  endif()
endif()
