#include "link_opener/link_opener.hpp"

#include <algorithm>

namespace link_opener {
namespace {

bool lower_ascii_starts_with(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool is_https_address(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!lower_ascii_starts_with(address, scheme)) return false;
    // A space or a control character could end the address early in a launcher's command line.
    const bool plain = std::ranges::none_of(address, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (!plain) return false;
    const std::string_view rest = address.substr(scheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    const std::string_view host_and_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host_and_port.empty() && host_and_port.front() != ':';
}

std::expected<void, std::string> LinkOpener::open(std::string_view address) {
    if (!is_https_address(address)) return std::unexpected("only https addresses are opened");
    return launch(std::string(address));
}

}  // namespace link_opener
