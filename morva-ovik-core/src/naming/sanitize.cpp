#include "naming/sanitize.hpp"

namespace ovik {

std::string sanitize_file_name(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (c) {
            case ':':
            case '/':
            case '\\': c = '-'; break;
            case '*':
            case '?':
            case '<':
            case '>':
            case '|': c = '_'; break;
            case '"': c = '\''; break;
            default:
                // A NUL would cut the name the system sees short of the name that was planned; the
                // other control characters are refused by Windows as well. All are single bytes
                // that never occur inside a multi-byte UTF-8 character.
                if (static_cast<unsigned char>(c) < 0x20) c = '_';
                break;
        }
    }
    return out;
}

}  // namespace ovik
