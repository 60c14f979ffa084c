#pragma once

// Semantic versions (semver.org 2.0.0): MAJOR.MINOR.PATCH, optional pre-release identifiers after
// "-" and optional build identifiers after "+". Parsing is strict: no leading zeros in numbers or
// numeric pre-release identifiers, no empty identifiers, no "v" prefix, no white space.
//
// Precedence ignores build metadata, as the standard says: "1.0.0+a" and "1.0.0+b" are the same
// release. An updater that ordered them would offer the running version again, on every check.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // identifiers, in order
    std::vector<std::string> build;        // identifiers, in order; no part of precedence

    // Exact equality, build included.
    bool operator==(const SemVer&) const = default;
};

// The version in `text`, or a message saying what is wrong with it.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

// Precedence: numbers, then pre-release (a version without one is greater; identifiers compared
// one by one, numeric ones as numbers and below alphanumeric ones, a longer list greater when the
// shorter is its prefix). Build metadata is ignored.
std::strong_ordering compare_precedence(const SemVer& left, const SemVer& right);

// The canonical text of the version.
std::string to_string(const SemVer& version);

}  // namespace updater
