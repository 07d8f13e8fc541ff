# Shared build helpers.
#
include(${CMAKE_CURRENT_LIST_DIR}/SqlInWindows.cmake)

# Every library of src/ compiles the same precompiled Qt header, made once by orch_pch.
add_library(orch_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(orch_pch PUBLIC Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Svg)
target_precompile_headers(orch_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)

# orch_test_pch(NAME): a precompiled header for test-like programs of the calling folder. Qt Test
# defines the folder of the build in every target, so each folder of such programs makes its own.
function(orch_test_pch name)
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Svg Qt6::Test)
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_test.h)
endfunction()

# The names of Qt's Widgets headers (QLabel, QWidget, ...), for the check of the rule files below.
set(orch_widgets_headers)
foreach(d ${Qt6Widgets_INCLUDE_DIRS})
  if(d MATCHES "/QtWidgets$")
    file(GLOB h LIST_DIRECTORIES false RELATIVE "${d}" "${d}/Q*")
    list(APPEND orch_widgets_headers ${h})
  endif()
endforeach()
list(FILTER orch_widgets_headers EXCLUDE REGEX "[.]")
list(APPEND orch_widgets_headers QtWidgets)

# orch_rules(NAME FILES file ... DEPS ...): a static library of a folder's rule files (paths relative to
# the folder, .cpp and .h). It links Qt Core and Sql but not Widgets: a rule that shows a box does not
# compile, and the configure step stops on a rule file that includes a Widgets header. The folder's
# orch_library names it with RULES and leaves its files out.
function(orch_rules name)
  cmake_parse_arguments(A "" "" "FILES;DEPS" ${ARGN})
  set(files)
  foreach(f ${A_FILES})
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^<]*<([^>/]*/)?([^>]*)>.*" "\\2" header "${line}")
      if(header IN_LIST orch_widgets_headers)
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${f} is a rule file of ${name} but includes the Widgets "
                            "header <${header}>. Rule files have no windows: move the window code to a window "
                            "file of the folder (listed under WINDOWS).")
      endif()
    endforeach()
  endforeach()
  add_library(${name} STATIC ${files})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql ${A_DEPS})
  set_target_properties(${name} PROPERTIES ORCH_RULE_FILES "${files}")
endfunction()

# orch_library(NAME DIR dir DEPS ... RULES rules WINDOWS file ...): a static library of every .cpp under
# dir (recursively), but for the files of the rule library `rules`, which it links. A folder with rules
# lists its window files too (paths relative to dir): the configure step stops on a .cpp that is in
# neither list, so a new rule file cannot slip into the windows library unnoticed. It stops too on a
# file of the library that holds a SQL statement (SqlInWindows.cmake).
function(orch_library name)
  cmake_parse_arguments(A "" "DIR;RULES" "DEPS;EXCLUDE;WINDOWS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h ${A_DIR}/*.qrc)
  foreach(ex ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(A_RULES)
    get_target_property(rulefiles ${A_RULES} ORCH_RULE_FILES)
    list(REMOVE_ITEM srcs ${rulefiles})
    list(APPEND A_DEPS ${A_RULES})
    set(unlisted ${srcs})
    list(FILTER unlisted INCLUDE REGEX "\\.cpp$")
    foreach(w ${A_WINDOWS})
      list(REMOVE_ITEM unlisted ${A_DIR}/${w})
    endforeach()
    if(unlisted)
      list(TRANSFORM unlisted REPLACE "^${A_DIR}/" "")
      string(REPLACE ";" " " unlisted "${unlisted}")
      message(FATAL_ERROR "${A_DIR}: ${unlisted} is neither a rule file of ${A_RULES} (orch_rules FILES) nor a "
                          "window file of ${name} (orch_library WINDOWS). Add it to the list it belongs to.")
    endif()
  endif()
  # The window files hold no SQL: their folder's rules read and write.
  set(windowfiles ${srcs})
  list(FILTER windowfiles INCLUDE REGEX "\\.(cpp|h)$")
  orch_check_window_sql(${name} ${windowfiles})
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder whose windows are not written yet: an interface target keeps the dependency graph whole.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${A_DIR})
    target_link_libraries(${name} INTERFACE Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Svg ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${A_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Svg ${A_DEPS})
  target_precompile_headers(${name} REUSE_FROM orch_pch)
endfunction()

# orch_tests(DIR LIBS ... RULES ...): one test program per tst_*.cpp in DIR, each linked with LIBS and the
# test support. A test that runs without windows (QTEST_GUILESS_MAIN, or ORCH_GUI_TEST_MAIN for one that
# needs Qt Gui's application for pages) links only RULES and the test support that has no windows either:
# Qt Widgets is not on its include path nor in its link.
function(orch_tests dir)
  cmake_parse_arguments(A "" "" "LIBS;RULES" ${ARGN})
  file(GLOB tsts CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  foreach(t ${tsts})
    get_filename_component(n ${t} NAME_WE)
    add_executable(${n} ${t})
    file(STRINGS ${t} guiless REGEX "^(QTEST_GUILESS_MAIN|ORCH_GUI_TEST_MAIN)")
    if(guiless AND A_RULES)
      target_link_libraries(${n} PRIVATE ${A_RULES} orch_testsupport_data Qt6::Test)
    else()
      target_link_libraries(${n} PRIVATE ${A_LIBS} orch_testsupport Qt6::Test)
      target_precompile_headers(${n} REUSE_FROM orch_pch_test)
    endif()
    # A test keeps its moc output in its own file: the target's generated moc file is empty and needs
    # no precompiled header.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${n}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${n} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${n} COMMAND ${n})
    set_tests_properties(${n} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;ORCH_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORCH_PROGRAM_DIR=${ORCH_PROGRAM_DIR}"
      TIMEOUT 600)
  endforeach()
endfunction()
