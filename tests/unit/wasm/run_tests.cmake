# Runs a GoogleTest program under node and passes only when it ends with status 0 after running
# at least one test: a script that loads and returns without calling main passes nothing here.
#   cmake -DNODE=<node> -DSCRIPT=<test.js> -P run_tests.cmake
execute_process(COMMAND ${NODE} ${SCRIPT} RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE out ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with status ${status}")
endif()
if(NOT out MATCHES "\\[  PASSED  \\] ([0-9]+) tests?\\." OR CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ran no test")
endif()
