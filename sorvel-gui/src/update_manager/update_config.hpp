#pragma once

// The update configuration: where the release feed is, which key signs the packages, and which
// version is running. All three are fixed when the program is built (CMake settings
// OVIK_UPDATE_FEED_URL, OVIK_UPDATE_PUBKEY), never read from the environment, a file or the
// project database, so nothing on the user's machine can point the updater elsewhere. A build
// without a feed address has no endpoints: its checks fail with a message and contact nothing.

#include <string>
#include <vector>

namespace sorvel {

struct UpdateConfig {
    std::vector<std::string> endpoints;  // https URLs of the release feed
    std::string pubkey;                  // base64 of the minisign public key file
    std::string current_version;         // semantic version of the running program

    bool operator==(const UpdateConfig&) const = default;
};

// The configuration this build was made with.
UpdateConfig built_in_update_config();

// The maker's web site, as this build was configured (may be empty).
std::string maker_site();

}  // namespace sorvel
