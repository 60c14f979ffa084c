# The warnings every target of ours is built with, on Linux and in the Windows build alike.

add_library(ovik_warnings INTERFACE)
target_compile_options(ovik_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
