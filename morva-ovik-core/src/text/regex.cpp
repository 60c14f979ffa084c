/*
 * Wraps PCRE2 for UTF-8 text: compile turns a pattern into one shared, read-only code block, and
 * search runs it from a byte offset, turning the engine's offsets into views of the subject.
 * search_all repeats search from where the last match ended. group_index gives the position at
 * which a named group stands in a match's groups.
 */
#include "text/regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

namespace ovik {

struct Regex::Code {
    pcre2_code* code = nullptr;
    std::uint32_t capture_count = 0;
    ~Code() { pcre2_code_free(code); }
};

// A moved-from Regex holds no code: it may be assigned to or destroyed, but not searched.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

std::expected<Regex, std::string> Regex::compile(std::string_view pattern) {
    int error_number = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &error_number,
                                     &error_offset, nullptr);
    if (code == nullptr) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error_number, buffer, sizeof buffer);
        return std::unexpected(std::string(reinterpret_cast<const char*>(buffer)) + " at offset " +
                               std::to_string(error_offset));
    }
    auto holder = std::make_shared<Code>();
    holder->code = code;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &holder->capture_count);
    return Regex(std::move(holder));
}

std::optional<RegexMatch> Regex::search(std::string_view subject, std::size_t from) const {
    if (from > subject.size()) return std::nullopt;
    // A match writes its results here, so each call makes its own and threads can share the code.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    if (data == nullptr) return std::nullopt;
    // The whole subject goes in with an offset, not cut at `from`, so lookbehind and \b still see
    // the text before it.
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               from, 0, data, nullptr);
    std::optional<RegexMatch> result;
    // No match and an engine error, such as an ill-formed UTF-8 subject, are both negative and
    // give nothing.
    if (rc > 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        RegexMatch match;
        match.groups.resize(code_->capture_count + 1);
        for (std::uint32_t i = 0; i <= code_->capture_count; ++i) {
            const PCRE2_SIZE begin = ovector[2 * i];
            const PCRE2_SIZE end = ovector[2 * i + 1];
            if (begin != PCRE2_UNSET && end != PCRE2_UNSET && begin <= end) {
                match.groups[i] = subject.substr(begin, end - begin);
            }
        }
        match.start = ovector[0];
        match.end = ovector[1];
        result = std::move(match);
    }
    pcre2_match_data_free(data);
    return result;
}

// With "a*" on "ba" this gives an empty match at 0, "a" at 1 to 2 and an empty match at 2; next is
// then 3, past the end, which stops the loop.
std::vector<RegexMatch> Regex::search_all(std::string_view subject) const {
    std::vector<RegexMatch> matches;
    std::size_t from = 0;
    while (auto match = search(subject, from)) {
        std::size_t next = match->end;
        if (match->end == match->start) {
            // Step past an empty match by one whole UTF-8 character.
            next = match->end + 1;
            while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
        }
        matches.push_back(std::move(*match));
        if (next > subject.size()) break;
        from = next;
    }
    return matches;
}

std::optional<std::size_t> Regex::group_index(std::string_view name) const {
    // PCRE2 reads the name up to a terminating zero, which a string_view need not have.
    const std::string key(name);
    const int index = pcre2_substring_number_from_name(code_->code, reinterpret_cast<PCRE2_SPTR>(key.c_str()));
    if (index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

}  // namespace ovik
