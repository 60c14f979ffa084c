#pragma once

#include <filesystem>
#include <vector>

#include "core_error.hpp"

namespace ovik {

// Lists the MXF files under a folder, links followed, sorted component by component. Whatever cannot
// be read (missing folder, broken link, link loop) is passed over, so this never fails today; the
// result type leaves room for a walk that can.
CoreResult<std::vector<std::filesystem::path>> find_mxf_files(const std::filesystem::path& folder);

// True when the name's extension (the text after its last ".", which must not be its first
// character) is "mxf" in any letter case.
bool has_mxf_extension(const std::filesystem::path& name);

}  // namespace ovik
