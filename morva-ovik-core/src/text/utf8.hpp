#pragma once

// UTF-8 and Unicode white space: the helpers every layer shares (unicode_text/utf8.hpp says what
// each does), under the core's namespace.

#include "unicode_text/utf8.hpp"

namespace ovik {

using unicode_text::drop_back_characters;
using unicode_text::drop_front_characters;
using unicode_text::encode_utf8;
using unicode_text::is_unicode_white_space;
using unicode_text::is_valid_utf8;
using unicode_text::lossy_utf8;
using unicode_text::single_character;
using unicode_text::trim_unicode;
using unicode_text::utf8_char_length;
using unicode_text::utf8_error;

}  // namespace ovik
