#pragma once

// An errno value as an error code and as text, the same for every layer.

#include <cerrno>
#include <string>
#include <system_error>

namespace posix_io {

// The errno value as an error code of the generic category, whose messages are the same on every
// system ("No such file or directory").
inline std::error_code errno_code(int error = errno) { return {error, std::generic_category()}; }

// The errno value's message alone, for texts that name the file themselves.
inline std::string errno_text(int error) { return errno_code(error).message(); }

}  // namespace posix_io
