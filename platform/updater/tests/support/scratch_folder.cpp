#include "support/scratch_folder.hpp"

#include <cstdlib>
#include <vector>

#include <sodium.h>

namespace updater_test {

std::filesystem::path write_in(const ScratchFolder& folder, std::string_view name, std::string_view content) {
    const auto file = folder.path() / name;
    ovik::testing::write_file(file, std::string(content));
    return file;
}

bool run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string shell_quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string to_base64(std::string_view bytes) {
    const std::size_t length = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::vector<char> text(length);
    sodium_bin2base64(text.data(), length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    return std::string(text.data());
}

}  // namespace updater_test
