# The check that keeps SQL out of window files: a window shows and asks, its folder's rules read and
# write. A window file holding a SQL statement in a string literal (SELECT ... FROM, INSERT INTO,
# UPDATE ... SET, DELETE FROM) stops the configure step, naming the file and line.
#
# Run on its own: cmake -DORCH_CHECK_FILES="a.cpp;b.cpp" -P cmake/SqlInWindows.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.21)
endif()

# orch_sql_in_file(FILE OUT): OUT is the "file:line: text" of every SQL statement in a string literal of FILE.
function(orch_sql_in_file file out)
  set(found)
  file(READ "${file}" content)
  # Most files hold none of the words: nothing more to do.
  if(NOT content MATCHES "SELECT|INSERT|UPDATE|DELETE|REPLACE")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  # One list item a line: the list's own separators and brackets are taken out of the text first.
  string(REPLACE ";" "<semi>" content "${content}")
  string(REPLACE "[" "<open>" content "${content}")
  string(REPLACE "]" "<close>" content "${content}")
  # (a line ending in a backslash would escape the separator that follows it)
  string(REPLACE "\\\n" "\\ \n" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(w "(^|[^A-Za-z0-9_])")
  set(number 0)
  # A SELECT whose FROM comes in the next literal of the same statement, on the following line: the
  # line of the SELECT ends in its literal and the next line begins with the next one.
  set(open_select 0)
  set(open_text)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" trimmed)
    if(NOT trimmed MATCHES "^\"")
      set(open_select 0)
    endif()
    if(trimmed MATCHES "^//" OR trimmed MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" literals "${line}")
    if(NOT literals)
      continue()
    endif()
    # The literals of the line as one text (adjacent literals are one string).
    string(REPLACE ";" " " text "${literals}")
    string(REPLACE "\"" "" text "${text}")
    set(hit "")
    if(text MATCHES "${w}SELECT[ \t].*[^A-Za-z0-9_]FROM([^A-Za-z0-9_]|$)"
       OR text MATCHES "${w}INSERT[ \t]+(OR[ \t]+[A-Z]+[ \t]+)?INTO[ \t]"
       OR text MATCHES "${w}REPLACE[ \t]+INTO[ \t]"
       OR text MATCHES "${w}UPDATE[ \t]+[^ \t]+[ \t]+SET[ \t]"
       OR text MATCHES "${w}DELETE[ \t]+FROM[ \t]")
      set(hit ${number})
    elseif(open_select AND text MATCHES "${w}FROM([^A-Za-z0-9_]|$)")
      set(hit ${open_select})
      set(text "${open_text}${text}")
    endif()
    set(open_select 0)
    if(hit)
      string(REPLACE "<semi>" " " text "${text}")
      string(REPLACE "<open>" "[" text "${text}")
      string(REPLACE "<close>" "]" text "${text}")
      list(APPEND found "${file}:${hit}: ${text}")
    elseif(text MATCHES "${w}SELECT[ \t]" AND trimmed MATCHES "\"$")
      set(open_select ${number})
      set(open_text "${text}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# orch_check_window_sql(LIBRARY file ...): stops with every statement found in the files.
function(orch_check_window_sql library)
  set(report)
  foreach(f ${ARGN})
    orch_sql_in_file("${f}" found)
    foreach(s IN LISTS found)
      string(APPEND report "\n  ${s}")
    endforeach()
  endforeach()
  if(report)
    message(FATAL_ERROR "${library}: a window file holds SQL. Windows show and ask, and the rules library of their folder "
                        "reads and writes. Move these statements to a rule file of the folder:${report}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT CMAKE_SOURCE_DIR OR CMAKE_SOURCE_DIR STREQUAL CMAKE_CURRENT_BINARY_DIR)
    get_filename_component(CMAKE_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  endif()
  orch_check_window_sql(files ${ORCH_CHECK_FILES})
  message(STATUS "No SQL in the window files checked")
endif()
