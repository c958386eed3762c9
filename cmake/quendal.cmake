# quendal_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest binary whose cases CTest runs one by one. Tests find the built programs
# through QUENDAL_BIN (the bin/ directory) and the source tree through QUENDAL_SOURCE.
function(quendal_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUENDAL_BIN="${CMAKE_BINARY_DIR}/bin" QUENDAL_SOURCE="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  # None of the user's machine settings reach a test. Set for every discovered case
  # afterwards: a list given to PROPERTIES above would keep only its first entry.
  set(unset_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${unset_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION\n    \"QUENDAL_MACHINE=unset:;QUENDAL_KEYS=unset:;QUENDAL_SCREEN_LOG=unset:\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${unset_file})
endfunction()

# quendal_bench(NAME SOURCES a.cpp LIBS ...): a Google Benchmark binary. The test run
# builds it and runs it once, briefly, so it cannot rot.
function(quendal_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    QUENDAL_BIN="${CMAKE_BINARY_DIR}/bin" QUENDAL_SOURCE="${CMAKE_SOURCE_DIR}")
  add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0.01)
  set_tests_properties(bench.${name} PROPERTIES LABELS bench)
endfunction()

# quendal_library(NAME LIBS lib1 ... [TEST_LIBS ...])
# A platform library: every .cpp of the directory (an empty unit while it has none) as
# the static library NAME, linking LIBS for itself and its users; every .cpp of tests/
# as the test binary NAME_tests.
function(quendal_library name)
  cmake_parse_arguments(L "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    quendal_test(${name}_tests SOURCES ${test_sources} LIBS ${name} ${L_TEST_LIBS})
  endif()
endfunction()

# quendal_program(NAME LIBS lib1 ... [DIRS d1 ...] [EXCLUDE a.cpp ...] [TEST_DEPENDS t ...])
# A program: its code (every .cpp of the directory, or of DIRS under it, but main.cpp and
# EXCLUDE) as the static library NAME_lib linking LIBS; main.cpp as the executable NAME
# in bin/; every .cpp of tests/ as NAME_tests, which drives the built program (so it
# depends on it and on TEST_DEPENDS) through platform_testing.
function(quendal_program name)
  cmake_parse_arguments(P "" "" "LIBS;DIRS;EXCLUDE;TEST_DEPENDS" ${ARGN})
  set(sources)
  if(P_DIRS)
    foreach(dir ${P_DIRS})
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
      list(APPEND sources ${found})
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(file main.cpp ${P_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name}_lib STATIC ${sources})
  target_link_libraries(${name}_lib PUBLIC ${P_LIBS})

  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib)
  # The C++ run time linked in: its thousands of symbols resolved at start-up would
  # otherwise cost more time than drawing the first screen.
  target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)

  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    quendal_test(${name}_tests SOURCES ${test_sources} LIBS ${name}_lib platform_testing)
    add_dependencies(${name}_tests ${name} ${P_TEST_DEPENDS})
  endif()
endfunction()

# Adds every subdirectory that has a CMakeLists.txt: one group of targets each.
function(quendal_add_groups)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
