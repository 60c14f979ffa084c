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

# ovik_add_webkit_tests(<target>)
# Registers the tests of a program that drives real WebKit under a private Xvfb (label "webkit").
# Each test is a small desktop: the test, its Xvfb, a web process and a network process, with the
# painting threads its main allows them (platform/web-view/gtk/tests/support/xvfb_main.cpp). Eight
# of them at once on eight cores each took four to five times as long as alone, and up to the old
# 60 s limit on a busy machine; counted as two of CTest's parallel slots each, they are at most half
# of `ctest --parallel N`, and the plain tests run in the other slots. The time limit only ends a
# hang, with room for a machine many times slower than a quiet one: every wait in a test is for
# what it tests, and gives up only as this limit nears (spin_until, which reads it from
# OVIK_TEST_TIME_LIMIT), so that the failure names what never came.
function(ovik_add_webkit_tests target)
  set(processors 2)
  set(time_limit 300)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES
    LABELS webkit
    PROCESSORS ${processors}
    TIMEOUT ${time_limit}
    ENVIRONMENT "OVIK_TEST_TIME_LIMIT=${time_limit}")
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
