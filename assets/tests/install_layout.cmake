# Installs the component "ovik" into a scratch prefix and checks that the desktop finds the entry,
# the icons and the font licences where it looks for them (and the program, once it is built).
# Run by CTest with -DBUILD_DIR=... -DPREFIX=... -DEXPECT_PROGRAM=0|1.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component ovik
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  share/applications/ovik.desktop
  share/doc/ovik/fonts/Outfit-OFL-1.1.txt
  share/doc/ovik/fonts/MaterialIcons-Apache-2.0.txt)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/ovik.png")
endforeach()
if(EXPECT_PROGRAM)
  list(APPEND expected bin/ovik)
endif()

foreach(path ${expected})
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ "${PREFIX}/share/doc/ovik/fonts/Outfit-OFL-1.1.txt" outfit_licence)
if(NOT outfit_licence MATCHES "SIL Open Font License, Version 1.1")
  message(FATAL_ERROR "the Outfit licence is not the OFL 1.1 text")
endif()
file(READ "${PREFIX}/share/doc/ovik/fonts/MaterialIcons-Apache-2.0.txt" icons_licence)
if(NOT icons_licence MATCHES "Apache License")
  message(FATAL_ERROR "the Material Icons licence is not the Apache licence text")
endif()
