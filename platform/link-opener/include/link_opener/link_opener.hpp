#pragma once

// Opens a web address in the system's default browser, for the links the interface shows (the web
// view itself never navigates). Only https addresses are opened: a link is the one place where the
// interface hands something to another program, so a file:, javascript: or custom-scheme address,
// or text that is not one address, is refused here whatever the caller was given.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace link_opener {

// An absolute https address with a host, and nothing a launcher could split or read otherwise:
// no white space, no control characters. The scheme is matched in any case ("HTTPS://" too).
bool is_https_address(std::string_view address);

class LinkOpener {
public:
    virtual ~LinkOpener() = default;

    // Opens the address, or says why not; a refused address reaches no launcher.
    std::expected<void, std::string> open(std::string_view address);

protected:
    // Hands a checked https address to the desktop.
    virtual std::expected<void, std::string> launch(const std::string& address) = 0;
};

// For tests: keeps the addresses it was asked to open, after the same check.
class RecordingLinkOpener final : public LinkOpener {
public:
    std::vector<std::string> opened;

protected:
    std::expected<void, std::string> launch(const std::string& address) override {
        opened.push_back(address);
        return {};
    }
};

}  // namespace link_opener
