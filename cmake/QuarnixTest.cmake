# quarnix_test(NAME [INSTALLED] SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable, its cases listed in CTest when the tests run.
# INSTALLED marks end-to-end tests: they run after the build has been installed into
# ${QUARNIX_TEST_INSTALL_DIR} and drive the programs there (the test names their paths).
if(QUARNIX_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(QUARNIX_TEST_INSTALL_DIR ${PROJECT_BINARY_DIR}/test-install)
  add_test(NAME install_for_end_to_end_tests
           COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${QUARNIX_TEST_INSTALL_DIR})
  set_tests_properties(install_for_end_to_end_tests PROPERTIES FIXTURES_SETUP installed_suite)
endif()

function(quarnix_test name)
  if(NOT QUARNIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "INSTALLED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  if(ARG_INSTALLED)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES FIXTURES_REQUIRED installed_suite)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
