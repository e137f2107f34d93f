# JSON text for the files the build writes for scripts (programs.json,
# platforms.json): console_json_string(OUT TEXT) gives TEXT as a JSON
# string, console_json_list(OUT ITEMS...) a list of such strings.
include_guard(GLOBAL)

function(console_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(console_json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    console_json_string(item "${item}")
    list(APPEND items "${item}")
  endforeach()
  list(JOIN items ", " items)
  set(${out} "[${items}]" PARENT_SCOPE)
endfunction()

# Writes TEXT to FILE, leaving the file untouched when it holds it already.
function(console_write_json file text)
  string(JSON ignored ERROR_VARIABLE invalid LENGTH "${text}")
  if(invalid)
    message(FATAL_ERROR "${file}: not JSON (${invalid})")
  endif()
  file(CONFIGURE OUTPUT ${file} CONTENT "@text@" @ONLY)
endfunction()
