#include "support/test_files.hpp"

#include <string>

namespace updater_test {

std::filesystem::path write_in(const ScratchFolder& folder, std::string_view name, std::string_view content) {
    const auto file = folder.path() / name;
    ovik::testing::write_file(file, std::string(content));
    return file;
}

}  // namespace updater_test
