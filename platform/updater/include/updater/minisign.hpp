#pragma once

// Checking a minisign signature (https://jedisct1.github.io/minisign/) over bytes held in memory.
//
// A public key file is an "untrusted comment:" line and a base64 line: "Ed", an 8-byte key id and a
// 32-byte Ed25519 key. A signature file is an "untrusted comment:" line, a base64 line ("Ed" for a
// signature over the bytes themselves, "ED" for one over their BLAKE2b-512 hash, the key id and the
// 64-byte signature), a "trusted comment:" line and a base64 global signature over the signature
// bytes followed by the trusted comment's text. Everything must hold: the key ids match, the
// signature verifies, and the global signature verifies, so an edited trusted comment is refused.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace updater {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": signed over the BLAKE2b-512 hash of the bytes
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// Reads the text of a public key file.
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view file_text);

// Reads the text of a signature file.
std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text);

// Checks `signature` over `message` with `key`; the message is what was refused, never nothing.
std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                 std::span<const std::uint8_t> message);

// Standard base64 with padding, as minisign writes it; nothing when the text is not that.
std::expected<std::string, std::string> decode_base64(std::string_view text);

}  // namespace updater
