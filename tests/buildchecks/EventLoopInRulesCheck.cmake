# No call of the event loop from inside the companies' rules and windows, the data layer or the report
# engine: long work there runs on a thread of its own and reports to a task control, which the window's
# thread reads.
#   cmake -DORCH_SOURCE_DIR=<source folder> -P EventLoopInRulesCheck.cmake
cmake_policy(VERSION 3.25)
set(found)
foreach(dir src/companies src/data src/reports/engine)
  file(GLOB_RECURSE files ${ORCH_SOURCE_DIR}/${dir}/*.cpp ${ORCH_SOURCE_DIR}/${dir}/*.h)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "processEvents|QEventLoop|sendPostedEvents")
    if(lines)
      list(APPEND found "${f}: ${lines}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "The event loop is called from inside the rules:\n${text}")
endif()
