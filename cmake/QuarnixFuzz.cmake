# libFuzzer targets, configured only with -DQUARNIX_FUZZ=ON and clang (scripts/fuzz.sh sets up
# that build). The whole build is then compiled with -fsanitize=fuzzer-no-link,address,undefined
# so that the code under test carries coverage; each target links libFuzzer's main.
#
# A target lives in a `fuzz/` folder beside what it fuzzes, as NAME.cpp, and that folder's
# CMakeLists.txt names it with one line: quarnix_fuzz_target(NAME LIBS library...). Every such
# folder is picked up here, so a new target needs nothing outside its own folder.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUARNIX_FUZZ needs clang (CXX=clang++-14)")
endif()

function(quarnix_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "" "LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBS})
endfunction()

function(quarnix_add_fuzz_folders)
  file(GLOB lists RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/*/fuzz/CMakeLists.txt ${PROJECT_SOURCE_DIR}/*/*/fuzz/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(folder ${list} DIRECTORY)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_BINARY_DIR}/${folder})
  endforeach()
endfunction()
