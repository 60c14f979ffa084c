#include "support/gui_fixtures.hpp"

#include "support/dialog_fixtures.hpp"

namespace ovik::testing {

std::filesystem::path gui_fixtures_folder() {
    return std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-gui" / "tests" / "fixtures" / "mxf";
}

void copy_gui_fixtures(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    std::vector<FixtureCopy> files;
    for (const auto& name : names) files.push_back({name, ""});
    copy_files(gui_fixtures_folder(), folder, files);
}

}  // namespace ovik::testing
