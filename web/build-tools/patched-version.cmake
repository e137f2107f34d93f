# console_patched_version(PACKAGE_JSON VERSION PATCH): stops the build when
# the npm package whose package.json is PACKAGE_JSON is not VERSION, the one
# that PATCH (a file of ours that replaces some of that package's internals)
# was written for. Also a script, which the tests run on a package.json of
# their own:
#   cmake -DPACKAGE_JSON=FILE -DVERSION=V -DPATCH=FILE -P patched-version.cmake
function(console_patched_version package_json version patch)
  file(READ ${package_json} json)
  string(JSON name GET "${json}" name)
  string(JSON installed GET "${json}" version)
  if(NOT installed STREQUAL version)
    message(FATAL_ERROR "${patch} is written for ${name} ${version}, and ${package_json} is ${name} ${installed}: "
      "see whether ${patch} still does what it says with that version, change it to fit, "
      "and name that version beside its call of console_patched_version (web/CMakeLists.txt)")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  console_patched_version("${PACKAGE_JSON}" "${VERSION}" "${PATCH}")
endif()
