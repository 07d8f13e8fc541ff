# No call of the event loop from inside the companies' rules and windows, the data layer or the reports
# (their rules, their engine and their windows): long work there runs on a thread of its own and reports to
# a task control, which the window's thread reads (LongTask). Nor a progress box of their own, whose moving
# bar runs the event loop from inside the work. The dialogs a window shows and waits for (the print dialog,
# a file chooser, a message box) are its own to show: their exec() is not looked for.
#   cmake -DORCH_SOURCE_DIR=<source folder> -P EventLoopInRulesCheck.cmake
cmake_policy(VERSION 3.25)
set(found)
foreach(dir src/companies src/data src/reports)
  file(GLOB_RECURSE files ${ORCH_SOURCE_DIR}/${dir}/*.cpp ${ORCH_SOURCE_DIR}/${dir}/*.h)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "processEvents|QEventLoop|sendPostedEvents|QProgressDialog")
    if(lines)
      list(APPEND found "${f}: ${lines}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "The event loop is called from inside the rules:\n${text}")
endif()
