/*
 * Runs is_https_address over a table of addresses, then checks that open hands an accepted address
 * to launch and answers a refused one with an error. RecordingLinkOpener takes the place of the
 * desktop, so no browser starts.
 */
#include "link_opener/link_opener.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace link_opener {
namespace {

TEST(IsHttpsAddress, AcceptsOnlyAbsoluteHttpsAddressesWithAHost) {
    struct Case {
        // A std::string rather than a C string, so that a case can hold a NUL byte.
        std::string address;
        bool https;
        const char* why;
    };
    // The NUL case states its length because the bare literal would be cut at the NUL: 20
    // characters of address, the NUL and the x make 22.
    const std::vector<Case> cases = {
        {"https://example.com", true, "a bare host"},
        {"https://example.com/privacy", true, "a path"},
        {"HTTPS://Example.com/eula?x=1#top", true, "the scheme in any case, a query and a fragment"},
        {"https://example.com:8443/a", true, "a port"},
        {"http://example.com", false, "plain http"},
        {"file:///etc/passwd", false, "a local file"},
        {"javascript:alert(1)", false, "script"},
        {"/privacy", false, "a relative address (no site configured)"},
        {"", false, "nothing"},
        {"https://", false, "no host"},
        {"https:///path", false, "an empty host"},
        {"https://user@/x", false, "only user information"},
        {"https://:443/x", false, "only a port"},
        {"https://example.com/a b", false, "a space a launcher could split at"},
        {"https://example.com/\n--new-window", false, "a line break"},
        {std::string("https://example.com/\0x", 22), false, "a NUL byte"},
        {" https://example.com", false, "leading white space"},
        {"httpsx://example.com", false, "another scheme that starts alike"},
    };
    for (const auto& c : cases) EXPECT_EQ(is_https_address(c.address), c.https) << c.why << ": " << c.address;
}

TEST(LinkOpener, ARefusedAddressReachesNoLauncher) {
    RecordingLinkOpener opener;
    EXPECT_TRUE(opener.open("https://example.com/privacy").has_value());
    const auto refused = opener.open("file:///home");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "only https addresses are opened");
    // Only the first address was recorded, since open returned before launch for the second.
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/privacy"});
}

}  // namespace
}  // namespace link_opener
