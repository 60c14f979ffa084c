#pragma once

// The "variables" naming mode: the project's pattern filled with fifteen variables and cleaned up
// into a file name.

#include <string>

#include "naming/namer.hpp"

namespace ovik {

CoreResult<std::string> build_variables_name(const Namer& namer, const MxfFile& file, Resolution resolution);

// The clean-up after filling: collapses "__" and trims "_" in the stem, makes sure the track label
// is in the name and that it ends in ".mxf", and sanitizes it.
std::string finish_name(std::string filled, std::string_view track_label);

}  // namespace ovik
