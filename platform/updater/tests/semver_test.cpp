#include "updater/semver.hpp"

#include <string_view>

#include <gtest/gtest.h>

namespace updater {
namespace {

int order(std::string_view left, std::string_view right) {
    const auto a = parse_semver(left);
    const auto b = parse_semver(right);
    EXPECT_TRUE(a.has_value()) << left;
    EXPECT_TRUE(b.has_value()) << right;
    if (!a || !b) return 99;
    const auto result = compare_precedence(*a, *b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

TEST(SemVerOrder, FollowsSemVerPrecedence) {
    const struct {
        std::string_view left;
        std::string_view right;
        int expected;
    } cases[] = {
        {"0.1.6", "0.1.6", 0},
        {"0.1.7", "0.1.6", 1},
        {"0.2.0", "0.1.99", 1},
        {"1.0.0", "0.99.99", 1},
        {"0.1.10", "0.1.9", 1},  // numbers, not text
        {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
        // A release ranks above its own pre-releases, below the next patch's.
        {"0.1.6-rc.1", "0.1.6", -1},
        {"0.1.7-alpha", "0.1.6", 1},
        // The example chain of the standard, each step greater.
        {"1.0.0-alpha.1", "1.0.0-alpha", 1},
        {"1.0.0-alpha.beta", "1.0.0-alpha.1", 1},  // alphanumeric above numeric
        {"1.0.0-beta", "1.0.0-alpha.beta", 1},
        {"1.0.0-beta.2", "1.0.0-beta", 1},
        {"1.0.0-beta.11", "1.0.0-beta.2", 1},  // numeric identifiers as numbers
        {"1.0.0-rc.1", "1.0.0-beta.11", 1},
        {"1.0.0", "1.0.0-rc.1", 1},
        {"1.0.0-Beta", "1.0.0-alpha", -1},  // ASCII: upper case sorts first
        {"1.0.0-1a", "1.0.0-2", 1},         // "1a" is alphanumeric
        {"1.0.0-a-b", "1.0.0-a", 1},
        {"1.0.0-99999999999999999999999", "1.0.0-9", 1},  // longer than 64 bits, still a number
        // Build metadata never orders: otherwise "0.1.6+win" would be offered to 0.1.6 forever.
        {"0.1.6+build.2", "0.1.6+build.1", 0},
        {"0.1.6+win", "0.1.6", 0},
        {"1.0.0-rc.1+b", "1.0.0-rc.1", 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(order(row.left, row.right), row.expected) << row.left << " vs " << row.right;
        EXPECT_EQ(order(row.right, row.left), -row.expected) << row.right << " vs " << row.left;
    }
}

TEST(SemVerParse, ReadsEveryPart) {
    const auto version = parse_semver("1.22.333-rc.1-x+sha.5114f85.007");
    ASSERT_TRUE(version.has_value()) << version.error();
    EXPECT_EQ(version->major, 1U);
    EXPECT_EQ(version->minor, 22U);
    EXPECT_EQ(version->patch, 333U);
    EXPECT_EQ(version->pre_release, (std::vector<std::string>{"rc", "1-x"}));
    EXPECT_EQ(version->build, (std::vector<std::string>{"sha", "5114f85", "007"}));  // leading zeros allowed in build
    EXPECT_EQ(to_string(*version), "1.22.333-rc.1-x+sha.5114f85.007");
}

TEST(SemVerParse, RefusesWhatIsNotAVersion) {
    const std::string_view bad[] = {
        "",        "1",          "1.2",          "1.2.3.4",    "v1.2.3",     " 1.2.3",    "1.2.3 ",
        "01.2.3",  "1.02.3",     "1.2.03",       "1.2.3-",     "1.2.3+",     "1.2.3-a..b", "1.2.3-01",
        "1.2.3-ä", "1.2.3+b_c",  "-1.2.3",       "1.-2.3",     "a.b.c",      "1..3",
        "18446744073709551616.0.0",  // one past 64 bits
    };
    for (const auto text : bad) {
        const auto version = parse_semver(text);
        EXPECT_FALSE(version.has_value()) << "'" << text << "' was read as " << to_string(*version);
        if (!version) {
            EXPECT_FALSE(version.error().empty());
        }
    }
}

}  // namespace
}  // namespace updater
