#pragma once

// The controller's own MXF fixtures (tests/fixtures/mxf, written by make-fixtures.sh there).

#include <filesystem>
#include <string>
#include <vector>

namespace ovik::testing {

std::filesystem::path gui_fixtures_folder();

// Copies the named fixtures into the folder (made when missing).
void copy_gui_fixtures(const std::filesystem::path& folder, const std::vector<std::string>& names);

}  // namespace ovik::testing
