#pragma once

// Keys and signatures made by the minisign tool itself, at test time, so that the verifier is held
// to what the real tool writes. No key is ever kept in the repository.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/test_files.hpp"

namespace updater_test {

// The bytes in standard base64, as the update configuration and the feed carry key and signature
// files.
std::string to_base64(std::string_view bytes);

class MinisignOracle {
public:
    // Makes a new key pair (no password) in its own folder.
    MinisignOracle();

    // The public key file's text, and that text in base64 (what the update configuration holds).
    const std::string& public_key_file() const { return public_key_file_; }
    std::string public_key_base64() const { return to_base64(public_key_file_); }

    // The signature file's text for `content`: prehashed by default, legacy ("Ed") on request.
    std::string sign(std::string_view content, bool legacy = false,
                     std::string_view trusted_comment = "timestamp:1\tfile:package") const;

private:
    ScratchFolder folder_;
    std::string public_key_file_;
};

}  // namespace updater_test
