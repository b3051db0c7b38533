# The build keeps the floors apart by itself: each probe is a one-include source compiled with a floor's
# library, so it sees what that floor sees. The control must compile, every other probe must not.
# cmake -DBUILD_DIR=<build folder> -DPROBES=<names> -P include_probes.cmake

cmake_minimum_required(VERSION 3.20)

set(failures "")
foreach(probe ${PROBES})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target include_probe_${probe}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(probe STREQUAL "control")
    if(NOT result EQUAL 0)
      list(APPEND failures "the control probe does not compile: ${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "probe ${probe} compiles: its include is in sight of its floor")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "${report}")
endif()
