#pragma once

// A compiled regular expression with Perl semantics (leftmost-first), Unicode classes (\d matches
// any Unicode decimal digit) and "$" meaning the very end of the subject. A compiled Regex is
// immutable and may be shared between threads.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovik {

struct RegexMatch {
    // Group 0 is the whole match; an unset group is absent. Views point into the searched subject.
    std::vector<std::optional<std::string_view>> groups;
    std::size_t start = 0;  // byte offset of the whole match in the subject
    std::size_t end = 0;

    std::optional<std::string_view> group(std::size_t index) const {
        return index < groups.size() ? groups[index] : std::nullopt;
    }
};

class Regex {
public:
    // The error text is the engine's message with the offset where compiling stopped.
    static std::expected<Regex, std::string> compile(std::string_view pattern);

    // The first match at or after byte offset `from`, or nothing.
    std::optional<RegexMatch> search(std::string_view subject, std::size_t from = 0) const;

    // Every non-overlapping match, left to right.
    std::vector<RegexMatch> search_all(std::string_view subject) const;

    // The index of a named group, or nothing.
    std::optional<std::size_t> group_index(std::string_view name) const;

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

private:
    struct Code;
    explicit Regex(std::shared_ptr<const Code> code) : code_(std::move(code)) {}
    std::shared_ptr<const Code> code_;
};

}  // namespace ovik
