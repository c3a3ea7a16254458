# quarnix_test(NAME SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable, its cases listed in CTest when the tests run.
if(QUARNIX_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(quarnix_test name)
  if(NOT QUARNIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QUARNIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
