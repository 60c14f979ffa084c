#pragma once

// An errno value as the error types the core hands on.

#include "core_error.hpp"
#include "posix_io/errno_text.hpp"

namespace ovik {

using posix_io::errno_code;
using posix_io::errno_text;

// The errno value as a core error of kind Io.
inline CoreError errno_error(int error = errno) { return CoreError(errno_code(error)); }

}  // namespace ovik
