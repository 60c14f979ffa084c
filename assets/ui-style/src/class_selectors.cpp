#include "ui_style/class_selectors.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "ascii_text/ascii_space.hpp"

namespace ui_style {
namespace {

bool is_name_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || u >= 0x80;
}

// A class name may not start with a digit, nor with a hyphen followed by a digit.
bool starts_name(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const char c = text[at];
    if (c == '\\') return true;
    const auto is_digit = [](char d) { return d >= '0' && d <= '9'; };
    if (c == '-') {
        if (at + 1 >= text.size()) return false;
        const char next = text[at + 1];
        return next == '\\' || (is_name_char(next) && !is_digit(next));
    }
    return is_name_char(c) && !is_digit(c);
}

// Reads CSS text front to back, leaving out comments and quoted strings wherever they stand.
class Reader {
public:
    explicit Reader(std::string_view css) : css_(css) {}

    bool done() const { return pos_ >= css_.size(); }
    char peek() const { return css_[pos_]; }
    std::size_t pos() const { return pos_; }

    // Steps over one character, a whole comment or a whole quoted string; says which it was.
    enum class Step { Char, Comment, String };
    Step step() {
        if (css_.compare(pos_, 2, "/*") == 0) {
            const auto end = css_.find("*/", pos_ + 2);
            pos_ = end == std::string_view::npos ? css_.size() : end + 2;
            return Step::Comment;
        }
        const char c = css_[pos_++];
        if (c == '"' || c == '\'') {
            while (pos_ < css_.size() && css_[pos_] != c) pos_ += css_[pos_] == '\\' ? 2 : 1;
            pos_ = std::min(pos_ + 1, css_.size());
            return Step::String;
        }
        if (c == '\\' && pos_ < css_.size()) ++pos_;
        return Step::Char;
    }

    // Steps over a block whose opening brace was just read, nested blocks included.
    void skip_block() {
        int depth = 1;
        while (!done() && depth > 0) {
            const char c = peek();
            if (step() != Step::Char) continue;
            if (c == '{') ++depth;
            if (c == '}') --depth;
        }
    }

private:
    std::string_view css_;
    std::size_t pos_ = 0;
};

// The class names in one selector list, such as ".a .b > .c:not(.d), .e".
void collect_classes(std::string_view prelude, std::vector<std::string>& out) {
    Reader reader(prelude);
    while (!reader.done()) {
        const char c = reader.peek();
        const std::size_t at = reader.pos();
        if (reader.step() != Reader::Step::Char) continue;
        if (c == '[') {  // attribute selectors may hold dots: [href$=".png"]
            while (!reader.done() && reader.peek() != ']') reader.step();
            continue;
        }
        if (c != '.' || !starts_name(prelude, at + 1)) continue;

        std::string name;
        std::size_t i = at + 1;
        while (i < prelude.size() && (is_name_char(prelude[i]) || prelude[i] == '\\')) {
            if (prelude[i] == '\\') {
                if (++i >= prelude.size()) break;  // an escape stands for the character after it
            }
            name += prelude[i++];
        }
        while (reader.pos() < i) reader.step();
        out.push_back(std::move(name));
    }
}

bool is_grouping_rule(std::string_view prelude) {
    static constexpr std::array<std::string_view, 4> grouping = {"@media", "@supports", "@container", "@layer"};
    return std::ranges::any_of(grouping, [&](std::string_view name) {
        return prelude.starts_with(name) &&
               (prelude.size() == name.size() || !is_name_char(prelude[name.size()]));
    });
}

}  // namespace

std::vector<std::string> class_selectors(std::string_view css) {
    std::vector<std::string> classes;
    Reader reader(css);
    std::string prelude;  // the text before the next '{', comments left out
    while (!reader.done()) {
        const char c = reader.peek();
        const std::size_t at = reader.pos();
        const auto kind = reader.step();
        if (kind == Reader::Step::Comment) {
            prelude += ' ';
            continue;
        }
        if (kind == Reader::Step::String) {
            prelude += css.substr(at, reader.pos() - at);
            continue;
        }
        if (c == '{') {
            const std::string_view head = ascii_text::trim_ascii_space(prelude);
            if (head.starts_with('@')) {
                if (!is_grouping_rule(head)) reader.skip_block();
                // a grouping rule's body holds rules: read on as at the top
            } else {
                collect_classes(head, classes);
                reader.skip_block();
            }
            prelude.clear();
        } else if (c == '}' || c == ';') {
            prelude.clear();  // the end of a grouping rule, or a statement such as @import
        } else {
            prelude += css.substr(at, reader.pos() - at);
        }
    }

    std::ranges::sort(classes);
    const auto [first, last] = std::ranges::unique(classes);
    classes.erase(first, last);
    return classes;
}

}  // namespace ui_style
