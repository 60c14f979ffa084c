#include "updater/installer_start.hpp"

#include "updater/installer_command.hpp"

namespace updater {

std::expected<void, std::string> start_installer(const UpdateRecord&, std::string_view) {
    // This build targets Linux: nothing downloaded is ever written or run here.
    return std::unexpected(std::string(unsupported_format_message));
}

}  // namespace updater
