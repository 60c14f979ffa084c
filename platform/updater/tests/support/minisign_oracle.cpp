#include "support/minisign_oracle.hpp"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <sodium.h>

#include "support/shell_command.hpp"

namespace updater_test {

std::string to_base64(std::string_view bytes) {
    const std::size_t length = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::vector<char> text(length);
    sodium_bin2base64(text.data(), length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    return std::string(text.data());
}

MinisignOracle::MinisignOracle() {
    const auto pk = folder_.path() / "key.pub";
    const auto sk = folder_.path() / "key.sec";
    if (!run_quietly("minisign -G -W -p " + shell_quoted(pk) + " -s " + shell_quoted(sk))) {
        throw std::runtime_error("minisign -G failed: is the minisign tool installed?");
    }
    public_key_file_ = read_file(pk);
}

std::string MinisignOracle::sign(std::string_view content, bool legacy, std::string_view trusted_comment) const {
    static std::atomic<int> counter{0};
    const std::string name = "message-" + std::to_string(counter++);
    const auto message = write_in(folder_, name, content);
    const auto signature = folder_.path() / (name + ".minisig");
    const std::string command = "minisign -S" + std::string(legacy ? " -l" : "") + " -s " +
                                shell_quoted(folder_.path() / "key.sec") + " -t " +
                                shell_quoted(std::string(trusted_comment)) + " -m " + shell_quoted(message) + " -x " +
                                shell_quoted(signature);
    if (!run_quietly(command)) throw std::runtime_error("minisign -S failed");
    return read_file(signature);
}

}  // namespace updater_test
