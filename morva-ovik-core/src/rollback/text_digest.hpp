#pragma once

// A digest of texts read one piece after another (BLAKE2b, 256 bits, as 64 lower-case hexadecimal
// digits). A rollback dialog keeps the digest of the history files it read, and the undo refuses to
// act when the files on disk no longer give the same one: consent binds to what the user was shown.

#include <array>
#include <string>
#include <string_view>

namespace ovik {

class TextDigest {
public:
    TextDigest();
    // Adds the text with its length in front, so that no two different lists of texts give the
    // same bytes.
    void add_text(std::string_view text);
    // Adds bytes as they come: pieces of one text, however it was cut.
    void add_piece(std::string_view piece);
    std::string hex();

private:
    alignas(64) std::array<unsigned char, 384> state_{};  // crypto_generichash_state
};

}  // namespace ovik
