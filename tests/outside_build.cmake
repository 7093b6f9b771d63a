# Usage: cmake -DPROJECT=<installed|subproject> -DKIV_SOURCE_DIR=... -DKIV_BINARY_DIR=... -DWORK_DIR=...
#              -DCONFIGURE_ARGUMENTS=<joined by |> -P outside_build.cmake
#
# Builds a project of tests/ that uses Kiv as someone else's would, and runs its program. For "installed",
# Kiv's build is installed into WORK_DIR/prefix first, and the project finds it there.

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGV})
    message(FATAL_ERROR "Failed (${result}): ${command}")
  endif()
endfunction()

string(REPLACE "|" ";" arguments "${CONFIGURE_ARGUMENTS}")
# As Kiv's own build calls the compiler cache, so that the two share what it holds.
set(ENV{CCACHE_BASEDIR} ${KIV_SOURCE_DIR})
set(ENV{CCACHE_NOHASHDIR} 1)
set(project_dir ${WORK_DIR}/${PROJECT})

if(PROJECT STREQUAL "installed")
  file(REMOVE_RECURSE ${WORK_DIR}/prefix)
  run(${CMAKE_COMMAND} --install ${KIV_BINARY_DIR} --prefix ${WORK_DIR}/prefix)
  list(APPEND arguments -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
  foreach(installed IN ITEMS bin/drelgen include/tinct/rust.h lib/libkiv_core.a)
    if(NOT EXISTS ${WORK_DIR}/prefix/${installed})
      message(FATAL_ERROR "Not installed: ${installed}")
    endif()
  endforeach()
else()
  list(APPEND arguments -DKIV_SOURCE_DIR=${KIV_SOURCE_DIR})
endif()

run(${CMAKE_COMMAND} -S ${KIV_SOURCE_DIR}/tests/${PROJECT} -B ${project_dir} -G Ninja ${arguments})
run(${CMAKE_COMMAND} --build ${project_dir})
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${project_dir} -N OUTPUT_VARIABLE tests)
if(NOT tests MATCHES "Total Tests: 0")
  message(FATAL_ERROR "The project has tests that it did not declare:\n${tests}")
endif()
run(${project_dir}/${PROJECT}_check)
