# Read by ctest before it runs (see brevastol_add_test_program in tests/CMakeLists.txt): one
# test per GoogleTest suite of a program, each a single process that runs the suite's tests
# with --gtest_filter. Starting a test program costs more than most of its tests, so one
# process per test spent most of the test time on starting. The list comes from the program
# itself and is made again whenever the program is newer than it.
#
# Set by the caller: CMAKE (the cmake program, which ctest does not name), PROGRAM (the
# executable), NAME (the program's name, the tests' prefix and label), LIST_FILE (where the
# tests go), ENVIRONMENT, TIMEOUT.
function(brevastol_write_suite_tests)
  if(NOT EXISTS "${PROGRAM}")
    file(WRITE "${LIST_FILE}" "add_test([==[${NAME}.NOT_BUILT]==] [==[${PROGRAM}]==])\n")
    return()
  endif()
  execute_process(COMMAND "${CMAKE}" -E env ${ENVIRONMENT} "${PROGRAM}" --gtest_list_tests
    TIMEOUT 120 OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # A test that fails with the program's own words, rather than a run that stops.
    file(WRITE "${LIST_FILE}" "add_test([==[${NAME}.ListsItsTests]==] [==[${PROGRAM}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${NAME}.ListsItsTests]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT}]==] LABELS [==[${NAME}]==])\n")
    return()
  endif()
  set(content "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suites start at the margin and end in a dot; typed and parameterized ones carry a
    # comment after it. Test names are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(test "${NAME}.${suite}")
      string(APPEND content
        "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${test}]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT}]==] "
        "TIMEOUT ${TIMEOUT} LABELS [==[${NAME}]==] SKIP_RETURN_CODE 77)\n")
    endif()
  endforeach()
  file(WRITE "${LIST_FILE}" "${content}")
endfunction()
