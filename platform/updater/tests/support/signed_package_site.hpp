#pragma once

// A signed package served by a real HTTPS server on loopback: the suite set-up of the whole-road
// download tests. Made once per suite, since the server and the minisign key take a while to start.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/https_test_server.hpp"
#include "support/minisign_oracle.hpp"
#include "support/test_files.hpp"

namespace updater_test {

// `size` bytes where byte i is i * step % modulus: a body with no short repeat, so that a piece lost
// or doubled in the transfer shows.
std::string patterned_bytes(int size, int step, int modulus);

struct SignedPackageSite {
    // Writes `package` as `file_name` in the served folder (reached at "files/<file_name>") and signs
    // it; the server lives as long as the site.
    SignedPackageSite(std::string_view file_name, std::string package);

    ScratchFolder root;
    HttpsTestServer server;
    MinisignOracle signer;
    std::string package;
    std::string signature;  // base64 of the signature file, as an update record holds it
};

}  // namespace updater_test
