# What a static program's package ships so that a user can link the
# programs anew, against another C library (LGPL-2.1, section 6): each
# program's object file, the project's archives that it links, and
# link.sh, each program's link command as the build ran it
# (CMakeFiles/NAME.dir/link.txt of the Makefile generators), then the
# strip and the removal of .comment that the packages' programs get.
#
#   cmake -DBINARY=DIR -DOUT=DIR -DPROGRAMS=name:folder|... -DSTRIP=strip
#         -DOBJCOPY=objcopy -P relink-files.cmake
#
# link.sh runs with $CXX, $STRIP and $OBJCOPY in place of the build's
# tools where they are set, and $LDFLAGS after the build's flags; run as
# it is, with the tools of the build, it gives the same bytes as bin/.
foreach(variable IN ITEMS BINARY OUT PROGRAMS STRIP OBJCOPY)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "relink-files.cmake: no ${variable}")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
get_filename_component(strip ${STRIP} NAME)
get_filename_component(objcopy ${OBJCOPY} NAME)
set(compiler "")
set(lines "")
set(names "")
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(pair IN LISTS programs)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 folder)
  set(dir ${BINARY}/${folder})
  set(link_txt ${dir}/CMakeFiles/${name}.dir/link.txt)
  if(NOT EXISTS ${link_txt})
    message(FATAL_ERROR "No ${link_txt}: the link command of ${name} is read from a Makefile generator's build")
  endif()
  file(STRINGS ${link_txt} command LIMIT_COUNT 1)
  string(STRIP "${command}" command)
  separate_arguments(words UNIX_COMMAND "${command}")
  list(POP_FRONT words tool)
  get_filename_component(tool ${tool} NAME)
  if(compiler STREQUAL "")
    set(compiler ${tool})
  elseif(NOT compiler STREQUAL tool)
    message(FATAL_ERROR "${name} is linked by ${tool}, the others by ${compiler}")
  endif()
  set(line "\"$CXX\"")
  set(flags_done OFF)
  set(output_next OFF)
  foreach(word IN LISTS words)
    if(output_next)
      string(APPEND line " \"$out/${name}\"")
      set(output_next OFF)
    elseif(word STREQUAL "-o")
      string(APPEND line " -o")
      set(output_next ON)
    elseif(word MATCHES "\\.o$")
      if(NOT flags_done)
        string(APPEND line " $LDFLAGS")
        set(flags_done ON)
      endif()
      get_filename_component(object ${word} NAME)
      file(MAKE_DIRECTORY ${OUT}/${name})
      file(COPY_FILE ${dir}/${word} ${OUT}/${name}/${object})
      string(APPEND line " ${name}/${object}")
    elseif(word MATCHES "\\.a$")
      get_filename_component(archive ${word} NAME)
      file(COPY_FILE ${dir}/${word} ${OUT}/${archive})
      string(APPEND line " ${archive}")
    elseif(word MATCHES "^[-A-Za-z0-9_=,.+]+$")
      string(APPEND line " ${word}")
    else()
      message(FATAL_ERROR "${link_txt}: a word link.sh would have to quote: ${word}")
    endif()
  endforeach()
  list(APPEND names ${name})
  string(APPEND lines "${line}\n\"$STRIP\" \"$out/${name}\"\n\"$OBJCOPY\" --remove-section=.comment \"$out/${name}\"\n"
    "echo \"$out/${name}\"\n")
endforeach()
file(WRITE ${OUT}/link.sh "#!/bin/sh
# The programs linked anew from their object files, as the build linked
# them, into OUTPUT (bin-relinked by default):
#
#   sh relink/link.sh [OUTPUT]
#
# Another C library, for example: CXX=g++ LDFLAGS='-L/its/lib -B/its/lib'.
# With the build's tools (CXX=${compiler}, STRIP=${strip},
# OBJCOPY=${objcopy}) and no LDFLAGS, each program is the same bytes as its
# namesake in bin/.
set -eu
out=\${1:-bin-relinked}
mkdir -p \"$out\"
out=\$(cd \"$out\" && pwd)
CXX=\${CXX:-${compiler}}
STRIP=\${STRIP:-${strip}}
OBJCOPY=\${OBJCOPY:-${objcopy}}
LDFLAGS=\${LDFLAGS:-}
cd \"\$(dirname \"$0\")\"
${lines}")
