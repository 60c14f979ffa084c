/*
 * Passes an address on to launch only after checking its scheme, its bytes and its host.
 */
#include "link_opener/link_opener.hpp"

#include <algorithm>

#include "ascii_text/ascii_case.hpp"

namespace link_opener {
bool is_https_address(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!ascii_text::starts_with_ignoring_ascii_case(address, scheme)) return false;
    // A space or a control character could end the address early in a launcher's command line.
    const bool plain = std::ranges::none_of(address, [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and wrongly count as <= 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (!plain) return false;
    const std::string_view rest = address.substr(scheme.size());
    // With none of these marks the search gives npos, and the whole rest is taken.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    // Cut after the last @, so "user@" leaves nothing and "user@:443" leaves ":443"; both are
    // refused below.
    const std::string_view host_and_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host_and_port.empty() && host_and_port.front() != ':';
}

std::expected<void, std::string> LinkOpener::open(std::string_view address) {
    if (!is_https_address(address)) return std::unexpected("only https addresses are opened");
    return launch(std::string(address));
}

}  // namespace link_opener
