/*
 * Turns version text into a SemVer, orders two of them and writes one back as text. parse_semver
 * cuts the text at its marks and hands the pieces to parse_number and parse_identifiers; the first
 * failure ends the parse with a message. Identifiers stay strings, so compare_identifier works out
 * again which ones are numeric. It relies on the parser having refused leading zeros and empty
 * identifiers, so a SemVer filled in by hand has to keep those rules too. compare_precedence
 * leaves build metadata out, while to_string writes it.
 */
#include "updater/semver.hpp"

#include <algorithm>
#include <charconv>

namespace updater {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// An empty text counts as all digits here, so parse_number and parse_identifiers rule out empty
// parts before they ask.
bool all_digits(std::string_view text) { return std::ranges::all_of(text, is_digit); }

std::expected<std::uint64_t, std::string> parse_number(std::string_view text, std::string_view what) {
    if (text.empty()) return std::unexpected(std::string("empty ") + std::string(what) + " version number");
    // Has to come before from_chars, which stops at the first character it cannot use: "1x" would
    // otherwise be reported below as too large.
    if (!all_digits(text)) {
        return std::unexpected(std::string("invalid character in ") + std::string(what) + " version number '" +
                               std::string(text) + "'");
    }
    if (text.size() > 1 && text.front() == '0') {
        return std::unexpected(std::string("leading zero in ") + std::string(what) + " version number '" +
                               std::string(text) + "'");
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // With only digits left, what still fails is a value above 2^64 - 1, such as
    // 18446744073709551616.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::unexpected(std::string(what) + " version number '" + std::string(text) + "' is too large");
    }
    return value;
}

// Splits dot-separated identifiers; numeric pre-release identifiers may not start with zero.
std::expected<std::vector<std::string>, std::string> parse_identifiers(std::string_view text, bool pre_release) {
    const std::string_view what = pre_release ? "pre-release" : "build metadata";
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    // The part is checked before the end of the text is, so "rc.1" gives "rc" and "1", while "rc."
    // ends in an empty part and is refused, as is an empty text.
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) return std::unexpected(std::string("empty identifier in ") + std::string(what));
        if (!std::ranges::all_of(part, is_identifier_char)) {
            return std::unexpected(std::string("invalid character in ") + std::string(what) + " identifier '" +
                                   std::string(part) + "'");
        }
        // Only purely numeric identifiers are held to this: "01" is refused, "0" and "0a" pass,
        // and build metadata may hold "001".
        if (pre_release && part.size() > 1 && part.front() == '0' && all_digits(part)) {
            return std::unexpected("leading zero in numeric pre-release identifier '" + std::string(part) + "'");
        }
        identifiers.emplace_back(part);
        if (dot == std::string_view::npos) return identifiers;
        start = dot + 1;
    }
}

// Nothing is converted to an integer, so identifiers with more digits than 64 bits can hold still
// compare: "9" is below "10" because one digit is fewer than two.
std::strong_ordering compare_identifier(const std::string& left, const std::string& right) {
    const bool left_numeric = all_digits(left);
    const bool right_numeric = all_digits(right);
    if (left_numeric && right_numeric) {
        // Numbers without leading zeros: the longer one is larger, equal lengths compare as text.
        if (left.size() != right.size()) return left.size() <=> right.size();
        return left.compare(right) <=> 0;
    }
    // A numeric identifier ranks below one with a letter or hyphen, so "1" comes before "alpha".
    if (left_numeric != right_numeric) return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return left.compare(right) <=> 0;  // ASCII order
}

}  // namespace

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
    if (text.empty()) return std::unexpected(std::string("empty version text"));
    std::string_view core = text;
    std::string_view pre_text;
    std::string_view build_text;
    bool has_pre = false;
    bool has_build = false;
    // The plus is cut off first because build metadata may hold hyphens: in "1.0.0+a-b" the hyphen
    // must not start a pre-release.
    if (const auto plus = core.find('+'); plus != std::string_view::npos) {
        build_text = core.substr(plus + 1);
        core = core.substr(0, plus);
        has_build = true;
    }
    // Only the first hyphen splits, so "1.0.0-a-b" has the pre-release "a-b". The flag tells
    // "1.0.0-", which fails on an empty identifier, from plain "1.0.0".
    if (const auto dash = core.find('-'); dash != std::string_view::npos) {
        pre_text = core.substr(dash + 1);
        core = core.substr(0, dash);
        has_pre = true;
    }

    SemVer version;
    std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
    const std::string_view names[] = {"major", "minor", "patch"};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = core.find('.', start);
        // For "0.2" the first round reads 0, and the second finds no further dot and fails here.
        if (i < 2 && dot == std::string_view::npos) {
            return std::unexpected(std::string("expected three dot-separated numbers, found '") +
                                   std::string(core) + "'");
        }
        if (i == 2 && dot != std::string_view::npos) {
            return std::unexpected(std::string("unexpected text after the patch version number in '") +
                                   std::string(core) + "'");
        }
        const std::string_view part = core.substr(start, dot == std::string_view::npos ? dot : dot - start);
        auto number = parse_number(part, names[i]);
        if (!number) return std::unexpected(number.error());
        *fields[i] = *number;
        // After the patch number dot is npos and this wraps to 0, but the loop is over and start
        // is not read again.
        start = dot + 1;
    }
    if (has_pre) {
        auto identifiers = parse_identifiers(pre_text, true);
        if (!identifiers) return std::unexpected(identifiers.error());
        version.pre_release = std::move(*identifiers);
    }
    if (has_build) {
        auto identifiers = parse_identifiers(build_text, false);
        if (!identifiers) return std::unexpected(identifiers.error());
        version.build = std::move(*identifiers);
    }
    return version;
}

std::strong_ordering compare_precedence(const SemVer& left, const SemVer& right) {
    if (auto order = left.major <=> right.major; order != 0) return order;
    if (auto order = left.minor <=> right.minor; order != 0) return order;
    if (auto order = left.patch <=> right.patch; order != 0) return order;
    // A release ranks above every pre-release of the same numbers.
    if (left.pre_release.empty() || right.pre_release.empty()) {
        // With equal numbers, 0.1.6-rc.2 against 0.1.6 gives less, the reverse gives greater, and
        // two releases are equal.
        return right.pre_release.size() == 0 ? (left.pre_release.empty() ? std::strong_ordering::equal
                                                                           : std::strong_ordering::less)
                                             : std::strong_ordering::greater;
    }
    // The first differing identifier decides. If the shared ones are all equal, the shorter list
    // is lower: 1.0.0-alpha comes before 1.0.0-alpha.1.
    const std::size_t common = std::min(left.pre_release.size(), right.pre_release.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (auto order = compare_identifier(left.pre_release[i], right.pre_release[i]); order != 0) return order;
    }
    return left.pre_release.size() <=> right.pre_release.size();
}

std::string to_string(const SemVer& version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    // The mark stands before the first identifier and dots between the rest; an empty list adds
    // nothing, not even the mark.
    const auto append = [&](char mark, const std::vector<std::string>& identifiers) {
        for (std::size_t i = 0; i < identifiers.size(); ++i) {
            text += i == 0 ? mark : '.';
            text += identifiers[i];
        }
    };
    append('-', version.pre_release);
    append('+', version.build);
    return text;
}

}  // namespace updater
