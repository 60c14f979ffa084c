/*
 * Reads minisign public key and signature files and checks a message against them with libsodium.
 * Both parsers split the text into lines, decode the base64 ones and cut the bytes at fixed
 * offsets; they check form only. Proof comes from verify_minisign, which checks two signatures:
 * one over the message, one over the first signature and the trusted comment. Until it succeeds,
 * the trusted comment is just text from the file.
 */
#include "updater/minisign.hpp"

#include <algorithm>
#include <vector>

#include <sodium.h>

namespace updater {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

// False when libsodium could not start; nothing may then be verified.
bool init_sodium() {
    // sodium_init returns 1 when the library was already started, so only a negative value is a
    // failure. The static keeps the first answer for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Splits into lines at "\n", dropping one "\r" before it; a final line feed ends the last line.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the given text, which must outlive them. "a\r\nb\n" gives "a" and "b";
    // one more "\n" would add an empty line and upset the parsers' exact line counts.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // npos + 1 wraps to 0, so without this break the last line would be added for ever.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::expected<std::string, std::string> decode_line(std::string_view line, std::string_view what) {
    auto bytes = decode_base64(line);
    if (!bytes) return std::unexpected(std::string(what) + " is not valid base64");
    return bytes;
}

}  // namespace

std::expected<std::string, std::string> decode_base64(std::string_view text) {
    // Rounded up: 56 characters reserve 45 bytes and decode to at most 42. The extra 3 cover a
    // length that is not a multiple of four.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first character it cannot read and may still
    // report success, so the text is valid only if end reached its close. No characters are
    // skipped, so a space inside is refused too.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::unexpected(std::string("invalid base64 text"));
    }
    bytes.resize(length);
    return bytes;
}

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view file_text) {
    const auto lines = lines_of(file_text);
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) {
        return std::unexpected(std::string(
            "the public key is not a minisign public key file (an untrusted comment line and a key line)"));
    }
    auto bytes = decode_line(lines[1], "the public key");
    if (!bytes) return std::unexpected(bytes.error());
    // Two bytes of algorithm, eight of key id and 32 of key make 42. The fixed copies below rely
    // on this check.
    if (bytes->size() != 2 + 8 + 32) return std::unexpected(std::string("the public key has the wrong length"));
    if (bytes->compare(0, 2, "Ed") != 0) {
        return std::unexpected(std::string("the public key is not an Ed25519 minisign key"));
    }
    MinisignPublicKey key;
    std::copy_n(bytes->data() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->data() + 10, 32, key.key.begin());
    return key;
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text) {
    const auto lines = lines_of(file_text);
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
        return std::unexpected(std::string(
            "the signature is not a minisign signature file (untrusted comment, signature, trusted comment, "
            "global signature)"));
    }
    auto bytes = decode_line(lines[1], "the signature");
    if (!bytes) return std::unexpected(bytes.error());
    if (bytes->size() != 2 + 8 + 64) return std::unexpected(std::string("the signature has the wrong length"));
    MinisignSignature signature;
    // "ED" signs a hash of the message, "Ed" the message itself; verify_minisign chooses its check
    // by this flag.
    if (bytes->compare(0, 2, "ED") == 0) {
        signature.prehashed = true;
    } else if (bytes->compare(0, 2, "Ed") != 0) {
        return std::unexpected(std::string("the signature uses an unknown algorithm"));
    }
    std::copy_n(bytes->data() + 2, 8, signature.key_id.begin());
    std::copy_n(bytes->data() + 10, 64, signature.signature.begin());
    // Stored without its prefix, because the global signature covers only the text after it.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    auto global = decode_line(lines[3], "the global signature");
    if (!global) return std::unexpected(global.error());
    if (global->size() != 64) return std::unexpected(std::string("the global signature has the wrong length"));
    std::copy_n(global->data(), 64, signature.global_signature.begin());
    return signature;
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                 std::span<const std::uint8_t> message) {
    if (!init_sodium()) return std::unexpected(std::string("the signature library could not start"));
    // Compared first for a clearer message; an equal id proves nothing, the signature checks below
    // do.
    if (signature.key_id != key.key_id) {
        return std::unexpected(std::string("the signature was made with a different key than the public key"));
    }
    int verified = -1;
    if (signature.prehashed) {
        // A 64-byte BLAKE2b hash without a key, which an "ED" signature signs in place of the
        // message.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
    } else {
        verified = crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                               key.key.data());
    }
    if (verified != 0) return std::unexpected(std::string("signature verification failed"));

    // The 64 signature bytes come first, then the comment: a 20-byte comment makes 84 bytes. This
    // ties the comment to this signature, so one moved over from another file fails.
    std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
    global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                    key.key.data()) != 0) {
        return std::unexpected(std::string("the trusted comment's global signature does not verify"));
    }
    return {};
}

}  // namespace updater
