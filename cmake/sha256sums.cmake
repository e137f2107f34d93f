# SHA256SUMS of a release: one line "SUM  FILE" for every package that the
# build folders hold, by file name, sorted, as sha256sum -c reads it in the
# folder where the files are published together.
#
#   cmake -DOUTPUT=SHA256SUMS -DBUILDS=DIR -DPACKAGE=NAME -DVERSION=VERSION
#         -P sha256sums.cmake
#
# A package is a file NAME-VERSION*.{tar.gz,rpm,zip,exe} or
# NAME_VERSION_*.deb right in a folder DIR/*/ (not in the folders of a
# second build or of the tests below them). Two packages of one name and
# other bytes stop it.
foreach(variable IN ITEMS OUTPUT BUILDS PACKAGE VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "sha256sums.cmake: no ${variable}")
  endif()
endforeach()
set(found "")
foreach(pattern IN ITEMS "${PACKAGE}-${VERSION}*.tar.gz" "${PACKAGE}-${VERSION}*.rpm"
    "${PACKAGE}-${VERSION}*.zip" "${PACKAGE}-${VERSION}*.exe" "${PACKAGE}_${VERSION}_*.deb")
  file(GLOB files LIST_DIRECTORIES false ${BUILDS}/*/${pattern})
  list(APPEND found ${files})
endforeach()
set(names "")
foreach(file IN LISTS found)
  get_filename_component(name ${file} NAME)
  file(SHA256 ${file} sum)
  if(DEFINED sum_${name})
    if(NOT sum_${name} STREQUAL sum)
      message(FATAL_ERROR "two packages ${name} of other bytes: ${from_${name}} and ${file}")
    endif()
    continue()
  endif()
  set(sum_${name} ${sum})
  set(from_${name} ${file})
  list(APPEND names ${name})
endforeach()
if(NOT names)
  message(FATAL_ERROR "no package ${PACKAGE}-${VERSION} in ${BUILDS}/*/")
endif()
list(SORT names)
set(text "")
foreach(name IN LISTS names)
  string(APPEND text "${sum_${name}}  ${name}\n")
  message(STATUS "${name} (${from_${name}})")
endforeach()
file(WRITE ${OUTPUT} "${text}")
