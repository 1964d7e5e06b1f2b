# Writes the ctest file of a test program that runs one process per test
# suite: one test "<program>:<Suite>.*" per suite the program lists, running
# the program with a filter of that suite.
# Called after each build of the program with
#   -D TEST_EXECUTABLE=<program> -D PROGRAM=<name> -D CTEST_FILE=<file>
#   -D TIMEOUT=<seconds> -D WORKING_DIRECTORY=<folder>
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# The listing names each suite at the start of a line, ending in a dot (a
# typed suite adds a comment), and each of its tests on an indented line.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suites 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ .#]+)\\.")
    set(suite ${CMAKE_MATCH_1})
    set(test "${PROGRAM}:${suite}.*")
    string(APPEND script
      "add_test([=[${test}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${test}]=] PROPERTIES TIMEOUT ${TIMEOUT} WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=])\n")
    math(EXPR suites "${suites} + 1")
  endif()
endforeach()
if(suites EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
