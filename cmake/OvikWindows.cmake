# The Windows build (cmake/toolchains/mingw-w64-x86_64.cmake): what the Windows program needs to
# install its own updates, the updater's installer start, with its tests, which CTest runs under
# Wine. The window is not built for Windows here: WebKitGTK has no Windows build on this system.

include("${CMAKE_CURRENT_LIST_DIR}/OvikWarnings.cmake")

# Every program stands alone, without the compiler's runtime DLLs beside it: tests copy programs
# into other folders and the Wine prefix.
add_link_options(-static)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

# GoogleTest built from Debian's sources (package googletest) with this toolchain.
set(OVIK_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
if(NOT EXISTS "${OVIK_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest sources in ${OVIK_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory("${OVIK_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

enable_testing()
include(GoogleTest)

# One throw-away Wine prefix for all the Windows tests of this build tree, made anew before they run
# and removed after them (CTest fixture "wine_prefix"). One prefix made before any test starts
# keeps parallel tests from racing to make it; each test finds it through WINEPREFIX.
set(OVIK_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(OVIK_WINE_ENVIRONMENT "WINEPREFIX=${OVIK_WINE_PREFIX}" "WINEDEBUG=-all")
add_test(NAME wine_prefix_make COMMAND bash "${CMAKE_SOURCE_DIR}/cmake/wine-prefix.sh" make "${OVIK_WINE_PREFIX}")
add_test(NAME wine_prefix_remove COMMAND bash "${CMAKE_SOURCE_DIR}/cmake/wine-prefix.sh" remove "${OVIK_WINE_PREFIX}")
set_tests_properties(wine_prefix_make PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
set_tests_properties(wine_prefix_remove PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 120)

# ovik_add_windows_tests(NAME <target> SOURCES <files...> LIBS <libs...> [FIXTURES <fixtures...>])
# A GoogleTest program run under Wine, one CTest test per TEST. The tests are read from the sources
# (gtest_add_tests) rather than listed by running the program, which would need Wine at build time.
function(ovik_add_windows_tests)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main ovik_warnings)
  gtest_add_tests(TARGET ${ARG_NAME} SOURCES ${ARG_SOURCES} TEST_LIST registered)
  set_tests_properties(${registered} PROPERTIES
    ENVIRONMENT "${OVIK_WINE_ENVIRONMENT}"
    FIXTURES_REQUIRED "wine_prefix;${ARG_FIXTURES}"
    TIMEOUT 120)
endfunction()

add_subdirectory(platform/updater)
