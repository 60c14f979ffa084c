#include "support/gui_fixtures.hpp"

#include <stdexcept>

namespace ovik::testing {

std::filesystem::path gui_fixtures_folder() {
    return std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-gui" / "tests" / "fixtures" / "mxf";
}

void copy_gui_fixtures(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder);
    for (const auto& name : names) {
        const auto source = gui_fixtures_folder() / name;
        if (!std::filesystem::is_regular_file(source)) throw std::runtime_error("MXF fixture missing: " + source.string());
        std::filesystem::copy_file(source, folder / name);
    }
}

}  // namespace ovik::testing
