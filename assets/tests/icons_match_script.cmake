# Draws the icons again with make_icon.py into a scratch folder and compares them byte for byte
# with the committed ones, so a change to the script cannot go out without its images.
# Run by CTest with -DPYTHON=... -DASSETS=<assets folder> -DOUT=<scratch folder>.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${PYTHON}" "${ASSETS}/make_icon.py" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_icon.py failed: ${result}")
endif()

set(images ovik_icon.png)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND images "icons/ovik-${size}.png")
endforeach()
foreach(image ${images})
  file(SHA256 "${OUT}/${image}" drawn)
  file(SHA256 "${ASSETS}/${image}" committed)
  if(NOT drawn STREQUAL committed)
    message(FATAL_ERROR "${image} differs from what make_icon.py draws: run assets/make_icon.py")
  endif()
endforeach()
