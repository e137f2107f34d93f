# The source release, NAME.tar.gz: every file of the source tree under
# one folder NAME/, the same bytes from the same files wherever it is made.
#
#   cmake -DSOURCE=DIR -DOUTPUT=FILE.tar.gz -DNAME=NAME -DEPOCH=SECONDS
#         -DTAR=tar -DGZIP=gzip -P source-tarball.cmake
#
# The files: those git tracks (git ls-files, as they are in the working
# tree, a tracked file since deleted left out), or in a tree without its
# history (one unpacked from a source release) every file but those of .git,
# of a build folder (one that holds CMakeCache.txt, and build/) and of
# web/node_modules. Names sorted by their bytes, every member dated EPOCH,
# owned by 0:0 with no names, its mode 644 or 755 whatever the umask, and
# gzip with no name or time in its header.
foreach(variable IN ITEMS SOURCE OUTPUT NAME EPOCH TAR GZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "source-tarball.cmake: no ${variable}")
  endif()
endforeach()

set(files "")
set(from_git OFF)
find_program(GIT_COMMAND git)
if(GIT_COMMAND AND EXISTS ${SOURCE}/.git)
  execute_process(COMMAND ${GIT_COMMAND} -C ${SOURCE} -c core.quotepath=off ls-files
    RESULT_VARIABLE failed OUTPUT_VARIABLE listed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "git ls-files in ${SOURCE} failed: ${error}")
  endif()
  set(from_git ON)
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(file IN LISTS listed)
    if(NOT file STREQUAL "" AND EXISTS ${SOURCE}/${file} AND NOT IS_DIRECTORY ${SOURCE}/${file})
      list(APPEND files "${file}")
    endif()
  endforeach()
else()
  file(GLOB_RECURSE caches RELATIVE ${SOURCE} ${SOURCE}/*/CMakeCache.txt)
  set(build_folders build web/node_modules .git)
  foreach(cache IN LISTS caches)
    cmake_path(GET cache PARENT_PATH folder)
    list(APPEND build_folders ${folder})
  endforeach()
  file(GLOB_RECURSE found RELATIVE ${SOURCE} ${SOURCE}/*)
  foreach(file IN LISTS found)
    set(keep ON)
    foreach(folder IN LISTS build_folders)
      string(FIND "${file}" "${folder}/" at)
      if(at EQUAL 0)
        set(keep OFF)
        break()
      endif()
    endforeach()
    if(keep)
      list(APPEND files "${file}")
    endif()
  endforeach()
endif()
if(NOT files)
  message(FATAL_ERROR "${SOURCE}: no file for the source release")
endif()
list(SORT files)
list(JOIN files "\n" text)
set(list_file ${OUTPUT}.files)
file(WRITE ${list_file} "${text}\n")

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
execute_process(
  COMMAND ${TAR} --create --file=- --format=gnu --directory=${SOURCE}
    --no-recursion --verbatim-files-from --files-from=${list_file}
    --owner=0 --group=0 --numeric-owner --mtime=@${EPOCH} --mode=u+rw,go-w,a+rX
    --transform=s,^,${NAME}/,S
  COMMAND ${GZIP} -9n
  OUTPUT_FILE ${OUTPUT}.part
  RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  message(FATAL_ERROR "tar | gzip of ${SOURCE} failed: ${results}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
list(LENGTH files count)
if(from_git)
  message(STATUS "${OUTPUT}: the ${count} files git tracks")
else()
  message(STATUS "${OUTPUT}: the ${count} files of the tree")
endif()
