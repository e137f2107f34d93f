# The tables of the tree (programs.txt, platforms.txt) have one entry a
# line, "WORD... | TEXT", with blank lines and lines starting with # left
# out.
include_guard(GLOBAL)

# One line taken apart: <prefix>_words, the words before the | (a list,
# empty for a blank line or a comment), and <prefix>_text, what follows the
# |, without its outer blanks. A line with no | is an error, which says
# what the | stands before (WHAT).
function(console_table_line file line prefix what)
  set(words "")
  set(text "")
  string(STRIP "${line}" line)
  if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
    if(NOT line MATCHES "^([^|]*)\\|(.*)$")
      message(FATAL_ERROR "${file}: \"${line}\" has no | before ${what}")
    endif()
    string(STRIP "${CMAKE_MATCH_2}" text)
    string(STRIP "${CMAKE_MATCH_1}" before)
    string(REGEX REPLACE "[ \t]+" ";" words "${before}")
  endif()
  set(${prefix}_words "${words}" PARENT_SCOPE)
  set(${prefix}_text "${text}" PARENT_SCOPE)
endfunction()
