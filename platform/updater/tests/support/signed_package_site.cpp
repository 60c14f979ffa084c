#include "support/signed_package_site.hpp"

#include <utility>

namespace updater_test {

std::string patterned_bytes(int size, int step, int modulus) {
    std::string bytes;
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(i * step % modulus);
    return bytes;
}

SignedPackageSite::SignedPackageSite(std::string_view file_name, std::string package_bytes)
    : server(root.path()), package(std::move(package_bytes)) {
    write_in(root, file_name, package);
    signature = to_base64(signer.sign(package));
}

}  // namespace updater_test
