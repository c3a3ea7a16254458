# quarnix_test(NAME [INSTALLED] [AS_NOBODY] SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable, its cases listed in CTest when the tests run; a parameterised
# suite names its cases itself (INSTANTIATE_TEST_SUITE_P's name generator).
# INSTALLED marks end-to-end tests: they run after the build has been installed into
# ${QUARNIX_TEST_INSTALL_DIR} and drive the programs there (paths from
# platform/testing/installed_suite.h, never from the build tree).
# AS_NOBODY (with INSTALLED) is for everything a web server runs as a hosted site's own user:
# the whole program runs a second time, as CTest test NAME.as_nobody, under the unprivileged
# user `nobody`. cmake/run_as_nobody.sh copies the installation, the test program and the
# build-tree libraries it loads into a scratch folder that nobody owns (the build tree may
# not be readable to nobody), points QUARNIX_TEST_INSTALL_DIR and TMPDIR there and starts the
# program with setpriv. It needs root to change user; anyone else sees the test skipped.
# `ctest -L unprivileged` runs only these.
if(QUARNIX_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(QUARNIX_TEST_INSTALL_DIR ${PROJECT_BINARY_DIR}/test-install)
  add_test(NAME install_for_end_to_end_tests
           COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${QUARNIX_TEST_INSTALL_DIR})
  set_tests_properties(install_for_end_to_end_tests PROPERTIES FIXTURES_SETUP installed_suite)
endif()

# LeakSanitizer's record of the thread-local blocks of libraries loaded with dlopen (the
# components' registry connection) guesses their extent from the heap layout and, at some
# layouts, reads a wild address and crashes the leak check at exit. Without it, those blocks
# are found through glibc's own records like any other heap block. Every test of a sanitizer
# build runs with this environment; quarnix_sanitizer_environment(TEST...) gives it to tests
# made with add_test.
set(QUARNIX_SANITIZER_ENVIRONMENT "ASAN_OPTIONS=intercept_tls_get_addr=0")
function(quarnix_sanitizer_environment)
  if(QUARNIX_SANITIZE)
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${QUARNIX_SANITIZER_ENVIRONMENT}")
  endif()
endfunction()

function(quarnix_test name)
  if(NOT QUARNIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "INSTALLED;AS_NOBODY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  set(properties)
  if(ARG_INSTALLED)
    list(APPEND properties FIXTURES_REQUIRED installed_suite)
  endif()
  if(QUARNIX_SANITIZE)
    list(APPEND properties ENVIRONMENT "${QUARNIX_SANITIZER_ENVIRONMENT}")
  endif()
  # A parameterised case is listed by the name its suite gives it (the 4th argument of
  # INSTANTIATE_TEST_SUITE_P), never with its parameter printed after it: a table row
  # prints as raw bytes.
  if(properties)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
  if(ARG_AS_NOBODY)
    if(NOT ARG_INSTALLED)
      message(FATAL_ERROR "quarnix_test(${name}): AS_NOBODY needs INSTALLED")
    endif()
    add_test(NAME ${name}.as_nobody
             COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/run_as_nobody.sh ${PROJECT_BINARY_DIR}
                     ${QUARNIX_TEST_INSTALL_DIR} $<TARGET_FILE:${name}>)
    set_tests_properties(${name}.as_nobody PROPERTIES FIXTURES_REQUIRED installed_suite
                         LABELS unprivileged SKIP_RETURN_CODE 77)
    quarnix_sanitizer_environment(${name}.as_nobody)
  endif()
endfunction()
