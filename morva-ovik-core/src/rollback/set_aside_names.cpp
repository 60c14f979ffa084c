/*
 * Builds the hidden names and takes them apart again; both readers split off the head and random
 * part through one helper, so they agree on where the rest begins.
 */
#include "rollback/set_aside_names.hpp"

#include <climits>

#include "pipeline/partial_copies.hpp"

namespace ovik {
namespace {

constexpr std::string_view head = ".ovik-undo-";
constexpr std::size_t random_length = 6;
constexpr std::string_view short_tail = ".mxf";

bool is_letter_or_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The head and six letters or digits, then what follows them.
std::optional<std::string_view> after_random_part(std::string_view name) {
    // Equal length is refused too, so the rest handed back is never empty.
    if (name.size() <= head.size() + random_length || !name.starts_with(head)) return std::nullopt;
    for (char c : name.substr(head.size(), random_length)) {
        if (!is_letter_or_digit(c)) return std::nullopt;
    }
    return name.substr(head.size() + random_length);
}

}  // namespace

std::string set_aside_name(std::string_view name) {
    const std::string tail = "-" + std::string(name);
    // With a NAME_MAX of 255, a name of up to 237 bytes fits: 11 + 6 + 1 + 237. An empty name
    // takes the short form, since a bare "-" tail would not be recognised below.
    if (head.size() + random_length + tail.size() <= NAME_MAX && !name.empty()) return random_file_name(head, tail);
    return random_file_name(head, short_tail);
}

bool is_set_aside_name(std::string_view name) {
    const auto rest = after_random_part(name);
    return rest && (*rest == short_tail || (rest->size() > 1 && rest->front() == '-'));
}

std::optional<std::string> name_before_set_aside(std::string_view aside) {
    const auto rest = after_random_part(aside);
    // The short form stops here: its rest begins with '.', not '-'.
    if (!rest || rest->size() <= 1 || rest->front() != '-') return std::nullopt;
    const std::string_view name = rest->substr(1);
    if (name == "." || name == "..") return std::nullopt;
    return std::string(name);
}

}  // namespace ovik
