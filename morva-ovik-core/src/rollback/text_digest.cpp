/*
 * Hashes text fed in step by step with libsodium's generic hash and gives the 32-byte result as 64
 * hexadecimal digits.
 */
#include "rollback/text_digest.hpp"

#include <sodium.h>

#include <cstdint>

namespace ovik {
namespace {

crypto_generichash_state* state_of(std::array<unsigned char, 384>& bytes) {
    static_assert(sizeof(crypto_generichash_state) <= 384);
    return reinterpret_cast<crypto_generichash_state*>(bytes.data());
}

constexpr std::size_t digest_bytes = 32;

}  // namespace

TextDigest::TextDigest() {
    // sodium_init is safe to call from several threads and again; the hash needs nothing else.
    [[maybe_unused]] const int ready = sodium_init();
    crypto_generichash_init(state_of(state_), nullptr, 0, digest_bytes);
}

void TextDigest::add_text(std::string_view text) {
    // The length goes in before the text, so "ab" then "c" hashes differently from "a" then "bc".
    // It is written lowest byte first on every machine: 300 becomes 44, 1 and six zeros.
    std::array<unsigned char, 8> length{};
    std::uint64_t n = text.size();
    for (unsigned char& byte : length) {
        byte = static_cast<unsigned char>(n & 0xff);
        n >>= 8;
    }
    crypto_generichash_update(state_of(state_), length.data(), length.size());
    add_piece(text);
}

void TextDigest::add_piece(std::string_view piece) {
    crypto_generichash_update(state_of(state_), reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

// Finalising ends the hash state, so nothing may be added and no second digest taken afterwards.
std::string TextDigest::hex() {
    std::array<unsigned char, digest_bytes> digest{};
    crypto_generichash_final(state_of(state_), digest.data(), digest.size());
    // sodium_bin2hex also writes a closing NUL, hence room for 65 characters, the last dropped
    // below.
    std::string text(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
    text.pop_back();
    return text;
}

}  // namespace ovik
