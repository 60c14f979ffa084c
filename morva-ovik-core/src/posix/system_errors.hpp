#pragma once

// An errno value as the error types the core hands on.

#include <cerrno>
#include <string>
#include <system_error>

#include "core_error.hpp"

namespace ovik {

// The errno value as an error code of the generic category, whose messages are the same on every
// system ("No such file or directory").
inline std::error_code errno_code(int error = errno) { return {error, std::generic_category()}; }

// The errno value as a core error of kind Io.
inline CoreError errno_error(int error = errno) { return CoreError(errno_code(error)); }

// The errno value's message alone, for texts that name the file themselves.
inline std::string errno_text(int error) { return errno_code(error).message(); }

}  // namespace ovik
