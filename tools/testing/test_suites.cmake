# Registers one CTest test for each GoogleTest suite of a test program. CTest
# includes this file when it starts (through the test folder's
# TEST_INCLUDE_FILES), so the list follows the program as last built: the
# program is asked for its cases with --gtest_list_tests whenever it is newer
# than the list written before. Each suite runs in a process of its own, its
# cases one after another, which spares a process start for every case.
#
# Set by the including file: QUORVIN_SUITES_INCLUDE (that file),
# QUORVIN_SUITES_PROGRAM (the test program),
# QUORVIN_SUITES_NAME (its target name, the prefix of every test name),
# QUORVIN_SUITES_LIST (the file of tests written here),
# QUORVIN_SUITES_WORKING_DIRECTORY, QUORVIN_SUITES_PROPERTIES (further test
# properties, as text for set_tests_properties) and
# QUORVIN_SUITES_CASE_PER_PROCESS (register each case, not each suite, for
# programs whose cases need a fresh process each).

# Appends to the variable `out` the lines that register test `test`, running
# the cases that `filter` picks, with the scheduling cost `cost`.
function(quorvin_append_test out test filter cost)
  set(text "${${out}}")
  string(APPEND text
    "add_test([==[${test}]==] [==[${QUORVIN_SUITES_PROGRAM}]==] [==[--gtest_filter=${filter}]==]"
    " --gtest_also_run_disabled_tests)\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY"
    " [==[${QUORVIN_SUITES_WORKING_DIRECTORY}]==] COST ${cost} ${QUORVIN_SUITES_PROPERTIES})\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(quorvin_write_suite_list)
  execute_process(COMMAND "${QUORVIN_SUITES_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${QUORVIN_SUITES_WORKING_DIRECTORY}" TIMEOUT 60
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # A test that fails and says why, in place of the program's suites.
    file(WRITE "${QUORVIN_SUITES_LIST}"
      "add_test([==[${QUORVIN_SUITES_NAME}.LISTING_FAILED]==] ${CMAKE_COMMAND} -E echo "
      "[==[${QUORVIN_SUITES_PROGRAM} --gtest_list_tests failed (${result}): ${errors}]==])\n"
      "set_tests_properties([==[${QUORVIN_SUITES_NAME}.LISTING_FAILED]==] PROPERTIES WILL_FAIL TRUE)\n")
    return()
  endif()
  # Suite lines start in the first column and end with the suite's name and a
  # dot; case lines are indented. Either may end in a comment (the type or
  # value of a parameterised case), which is dropped.
  string(REGEX REPLACE "[][;]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(tests "")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  #.*$" "" line "${line}")
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} 0)
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
      if(QUORVIN_SUITES_CASE_PER_PROCESS)
        quorvin_append_test(tests "${QUORVIN_SUITES_NAME}.${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" 1)
      endif()
    endif()
  endforeach()
  # A fresh build has no timing history: the number of cases stands in for
  # the cost, so that CTest starts the largest suites first.
  if(NOT QUORVIN_SUITES_CASE_PER_PROCESS)
    foreach(suite IN LISTS suites)
      quorvin_append_test(tests "${QUORVIN_SUITES_NAME}.${suite}" "${suite}.*" ${cases_${suite}})
    endforeach()
  endif()
  file(WRITE "${QUORVIN_SUITES_LIST}" "${tests}")
endfunction()

if(NOT EXISTS "${QUORVIN_SUITES_PROGRAM}")
  # Fails as "not run": the program was not built.
  add_test("${QUORVIN_SUITES_NAME}_NOT_BUILT" "${QUORVIN_SUITES_PROGRAM}")
  return()
endif()
# The list is written again when the program, the way it is registered
# (the including file) or this script changed since.
set(stale FALSE)
foreach(source "${QUORVIN_SUITES_PROGRAM}" "${QUORVIN_SUITES_INCLUDE}" "${CMAKE_CURRENT_LIST_FILE}")
  if(NOT EXISTS "${QUORVIN_SUITES_LIST}" OR "${source}" IS_NEWER_THAN "${QUORVIN_SUITES_LIST}")
    set(stale TRUE)
  endif()
endforeach()
if(stale)
  quorvin_write_suite_list()
endif()
include("${QUORVIN_SUITES_LIST}")
