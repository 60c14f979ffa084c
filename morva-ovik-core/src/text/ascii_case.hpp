#pragma once

// Letter case for ASCII letters only: the helpers every layer shares (ascii_text/ascii_case.hpp says
// why ASCII alone is enough), under the core's namespace.

#include "ascii_text/ascii_case.hpp"

namespace ovik {

using ascii_text::ascii_lower;
using ascii_text::ascii_upper;
using ascii_text::equal_ignoring_ascii_case;
using ascii_text::starts_with_ignoring_ascii_case;

}  // namespace ovik
