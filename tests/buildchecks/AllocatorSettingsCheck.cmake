# Every program of the build, as built, hands the allocator the program's settings: its table of names seen by
# the libraries it loads defines malloc_conf (src/core/AllocatorSettings.c), which the allocator reads as the
# program starts; a program without it runs on the allocator's own settings.
#   cmake -DORCH_PROGRAMS=<file listing the executables> -DORCH_NM=<nm> -P AllocatorSettingsCheck.cmake
cmake_policy(VERSION 3.25)
file(STRINGS ${ORCH_PROGRAMS} programs)
list(LENGTH programs count)
if(count EQUAL 0)
  message(FATAL_ERROR "${ORCH_PROGRAMS} lists no program")
endif()
set(missing)
foreach(p IN LISTS programs)
  execute_process(COMMAND ${ORCH_NM} -D --defined-only ${p} OUTPUT_VARIABLE names RESULT_VARIABLE failed)
  if(failed OR NOT names MATCHES "[ \t][DdRrBbGgSsVv][ \t]+malloc_conf\n")
    list(APPEND missing ${p})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n" text)
  message(FATAL_ERROR "These programs run without the program's allocator settings:\n${text}")
endif()
message(STATUS "${count} programs hand the allocator the program's settings")
