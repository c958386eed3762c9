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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QUENDAL_MACHINE=;QUENDAL_KEYS=;QUENDAL_SCREEN_LOG=")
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
