# Shared compile settings and helpers for the project's targets.

include("${CMAKE_CURRENT_LIST_DIR}/OvikWarnings.cmake")

# ovik_add_tests(NAME <target> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable per library; every test is registered with CTest. Every test and
# benchmark links the shared test support (test-support/), so a helper is written once.
function(ovik_add_tests)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} ovik_test_support GTest::gtest GTest::gmock GTest::gtest_main
    ovik_warnings)
  target_compile_definitions(${ARG_NAME} PRIVATE
    OVIK_DEFAULT_MXF_SAMPLES="${OVIK_MXF_SAMPLES_DIR}"
    OVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60)
endfunction()

# ovik_add_benchmark(NAME <target> SOURCES <files...> LIBS <libs...>)
# Benchmarks are built with the rest but never run by CTest; benchmark_main supplies main().
function(ovik_add_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT OVIK_BUILD_BENCHMARKS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} ovik_test_support benchmark::benchmark
    benchmark::benchmark_main ovik_warnings)
  target_compile_definitions(${ARG_NAME} PRIVATE
    OVIK_DEFAULT_MXF_SAMPLES="${OVIK_MXF_SAMPLES_DIR}"
    OVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
