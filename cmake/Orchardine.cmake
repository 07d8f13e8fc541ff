# Shared build helpers.
#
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

# orch_library(NAME DIR dir DEPS ...): a static library of every .cpp under dir (recursively).
function(orch_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h ${A_DIR}/*.qrc)
  foreach(ex ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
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

# orch_tests(DIR LIBS ...): one test program per tst_*.cpp in DIR, each linked with LIBS and the test support.
function(orch_tests dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB tsts CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  foreach(t ${tsts})
    get_filename_component(n ${t} NAME_WE)
    add_executable(${n} ${t})
    target_link_libraries(${n} PRIVATE ${A_LIBS} orch_testsupport Qt6::Test)
    target_precompile_headers(${n} REUSE_FROM orch_pch_test)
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
