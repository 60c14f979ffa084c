#pragma once

// Readable test failure output for the core's enumerations.

#include <ostream>

#include "naming/resolution.hpp"

namespace ovik {

inline void PrintTo(Resolution resolution, std::ostream* out) { *out << resolution_text(resolution); }

}  // namespace ovik
