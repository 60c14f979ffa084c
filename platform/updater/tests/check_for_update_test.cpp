// The updater's check against a real HTTPS server on loopback, one feed variant per row.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/https_test_server.hpp"
#include "updater/updater.hpp"

namespace updater {
namespace {

using nlohmann::json;
using updater_test::HttpsTestServer;
using updater_test::ScratchFolder;
using updater_test::test_certificates;
using updater_test::write_in;

// Shares one server and one folder among all tests of the suite. Tests add feeds to the folder
// through serve and point an Updater at the resulting URLs.
class CheckForUpdateTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the server is started a single time.
    static void SetUpTestSuite() {
        root_ = new ScratchFolder();
        server_ = new HttpsTestServer(root_->path());
    }
    static void TearDownTestSuite() {
        // The server goes first, because it was given the folder's path.
        delete server_;
        delete root_;
    }

    // Leaves the target at its default, which the tests expect to be windows-x86_64, and sets no
    // public key, because check_for_update never verifies a package.
    static Updater updater_for(std::vector<std::string> endpoints) {
        Updater updater;
        updater.endpoints = std::move(endpoints);
        updater.current_version = *parse_semver("0.1.6");
        updater.client.test_ca_file = test_certificates().ca_file();
        // Keeps a request that hangs from holding up the run for more than five seconds.
        updater.limits.feed.total_timeout = std::chrono::milliseconds{5'000};
        return updater;
    }

    // Serves `feed` under a new name and returns its URL.
    static std::string serve(const std::string& name, const std::string& feed) {
        write_in(*root_, name, feed);
        return server_->url("files/" + name);
    }

    // Static because GoogleTest builds a new fixture object for each test, while these have to
    // outlive them all.
    static ScratchFolder* root_;
    static HttpsTestServer* server_;
};
ScratchFolder* CheckForUpdateTest::root_ = nullptr;
HttpsTestServer* CheckForUpdateTest::server_ = nullptr;

// These tests neither fetch the URL nor verify the signature; both only have to come back
// unchanged.
json windows_entry(const char* format = "nsis") {
    return {{"url", "https://example.invalid/ovik-0.2.0.exe"}, {"signature", "c2ln"}, {"format", format}};
}

json feed_with(const std::string& version) {
    // The inner double braces matter: with a single pair, nlohmann::json would read the key and
    // the entry as an array of two elements, not as an object.
    return {{"version", version}, {"platforms", {{"windows-x86_64", windows_entry()}}}};
}

// Each feed starts as a copy of a valid one and is changed in one respect, so the expected message
// can be traced to that change.
TEST_F(CheckForUpdateTest, FeedVariants) {
    json full = feed_with("0.2.0");
    full["notes"] = "Faster scans";
    full["pub_date"] = "2026-03-01T10:00:00Z";
    json by_name = feed_with("0.2.0");
    by_name.erase("version");
    by_name["name"] = "0.2.0";
    // The flat form has url, signature and format beside the version, with no platforms object.
    json flat = windows_entry("wix");
    flat["version"] = "0.2.0";
    json no_url = feed_with("0.2.0");
    no_url["platforms"]["windows-x86_64"].erase("url");
    json flat_no_signature = flat;
    flat_no_signature.erase("signature");
    json flat_no_format = flat;
    flat_no_format.erase("format");
    json other_target = {{"version", "0.2.0"}, {"platforms", {{"linux-x86_64", windows_entry()}}}};
    // At 0.1.5 this is below the running 0.1.6, so the check has to end before it notices that our
    // target is missing.
    json older_other_target = other_target;
    older_other_target["version"] = "0.1.5";
    json no_version = feed_with("0.2.0");
    no_version.erase("version");
    json bad_date = feed_with("0.2.0");
    bad_date["pub_date"] = "1 March 2026";
    json unknown_format = feed_with("0.2.0");
    unknown_format["platforms"]["windows-x86_64"]["format"] = "zip";

    // Also serves as the second endpoint in several rows: 0.2.0 is offered if the check moves on,
    // and is not if the first answer ends it.
    const std::string valid = serve("valid.json", full.dump());
    // All URLs are built before the first row runs, so each served feed needs a file name of its
    // own; two rows sharing a name would share one feed.
    const struct {
        const char* why;
        std::vector<std::string> endpoints;
        std::string version;  // offered version; empty: nothing newer
        std::string error;    // failure text; empty: no failure
    } cases[] = {
        {"valid, newer", {valid}, "0.2.0", ""},
        {"name in place of version", {serve("name.json", by_name.dump())}, "0.2.0", ""},
        {"flat fields", {serve("flat.json", flat.dump())}, "0.2.0", ""},
        {"missing url", {serve("no-url.json", no_url.dump())}, "",
         "the `url` field was not set on the updater response"},
        {"missing signature", {serve("no-sig.json", flat_no_signature.dump())}, "",
         "the `signature` field was not set on the updater response"},
        {"missing format", {serve("no-format.json", flat_no_format.dump())}, "",
         "the `format` field was not set on the updater response"},
        {"unknown format", {serve("zip.json", unknown_format.dump())}, "", "unknown update format 'zip'"},
        {"missing target", {serve("other-target.json", other_target.dump())}, "",
         "the platform `windows-x86_64` was not found on the response `platforms` object"},
        {"missing target of an older release is never looked at",
         {serve("older-other-target.json", older_other_target.dump())}, "", ""},
        {"204 ends the search at once", {server_->url("status/204"), valid}, "", ""},
        {"404 alone", {server_->url("status/404")}, "", std::string(no_valid_release_message)},
        {"404 moves on", {server_->url("status/404"), valid}, "0.2.0", ""},
        {"not JSON fails at once", {serve("html.json", "<html>maintenance</html>"), valid}, "",
         "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
         "invalid literal; last read: '<'"},
        {"invalid release alone", {serve("no-version.json", no_version.dump())}, "", "missing field `version`"},
        {"invalid release moves on", {serve("no-version2.json", no_version.dump()), valid}, "0.2.0", ""},
        {"bad date", {serve("bad-date.json", bad_date.dump())}, "",
         "invalid pub_date '1 March 2026': not an RFC 3339 date and time"},
        {"bad version", {serve("bad-version.json", feed_with("0.2").dump())}, "",
         "invalid version '0.2': expected three dot-separated numbers, found '0.2'"},
        {"older", {serve("older.json", feed_with("0.1.5").dump())}, "", ""},
        {"equal", {serve("equal.json", feed_with("0.1.6").dump())}, "", ""},
        {"equal but for build metadata", {serve("build.json", feed_with("0.1.6+win64").dump())}, "", ""},
        {"pre-release of the current version", {serve("rc.json", feed_with("0.1.6-rc.2").dump())}, "", ""},
        {"pre-release of a higher patch", {serve("beta.json", feed_with("0.1.7-beta.1").dump())}, "0.1.7-beta.1", ""},
        {"no endpoints", {}, "", std::string(no_endpoints_message)},
    };
    for (const auto& row : cases) {
        const auto result = check_for_update(updater_for(row.endpoints));
        if (!row.error.empty()) {
            // An assertion that fails here ends the whole test, since there would be no error to
            // read; a wrong message only marks the row and the loop goes on.
            ASSERT_FALSE(result.has_value()) << row.why;
            EXPECT_EQ(result.error(), row.error) << row.why;
            continue;
        }
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on a result that holds a value.
        ASSERT_TRUE(result.has_value()) << row.why << ": " << result.error();
        // The outer value says that the check worked, the inner one that an update exists. No
        // update becomes an empty string, which matches the rows with an empty version.
        EXPECT_EQ(result->has_value() ? (*result)->version : std::string(), row.version) << row.why;
    }
}

// Follows one feed into its record, with wix in place of the default nsis so that the format is
// seen to come from the feed.
TEST_F(CheckForUpdateTest, KeepsWhatTheDownloadNeeds) {
    json full = feed_with("0.2.0");
    full["notes"] = "Faster scans";
    full["pub_date"] = "2026-03-01T10:00:00+01:00";
    full["platforms"]["windows-x86_64"]["format"] = "wix";
    const auto result = check_for_update(updater_for({serve("record.json", full.dump())}));
    ASSERT_TRUE(result.has_value() && result->has_value());
    const UpdateRecord& record = **result;
    EXPECT_EQ(record.current_version, "0.1.6");
    EXPECT_EQ(record.version, "0.2.0");
    EXPECT_EQ(record.notes, "Faster scans");
    EXPECT_EQ(record.pub_date, "2026-03-01T10:00:00+01:00");
    EXPECT_EQ(record.download_url, "https://example.invalid/ovik-0.2.0.exe");
    EXPECT_EQ(record.signature, "c2ln");
    EXPECT_EQ(record.format, UpdateFormat::Wix);
    // Compares parsed values, so the spacing of the stored text does not matter.
    EXPECT_EQ(json::parse(record.raw_json), full);
}

// Alone, the refused connection is the reported error; with a valid endpoint behind it, it must
// leave no trace.
TEST_F(CheckForUpdateTest, AFailedRequestIsRememberedAndTheNextEndpointTried) {
    // Port 1 on loopback refuses connections.
    const auto alone = check_for_update(updater_for({"https://127.0.0.1:1/update.json"}));
    ASSERT_FALSE(alone.has_value());
    // Only the start is compared, so details that follow it may vary.
    EXPECT_TRUE(alone.error().starts_with("Couldn't connect to server")) << alone.error();

    const auto then_valid = check_for_update(
        updater_for({"https://127.0.0.1:1/update.json", serve("after.json", feed_with("0.3.0").dump())}));
    ASSERT_TRUE(then_valid.has_value() && then_valid->has_value());
    EXPECT_EQ((*then_valid)->version, "0.3.0");
}

TEST_F(CheckForUpdateTest, FollowsHttpsRedirectsOnlyAndTrustsOnlyTheTestCa) {
    serve("redirected.json", feed_with("0.2.0").dump());
    const auto redirected = check_for_update(updater_for({server_->url("redirect/files/redirected.json")}));
    ASSERT_TRUE(redirected.has_value() && redirected->has_value());

    // Each leading "redirect/" in the path is one hop. Five are followed and the sixth fails,
    // which pins the limit from both sides.
    const auto five = check_for_update(
        updater_for({server_->url("redirect/redirect/redirect/redirect/redirect/files/redirected.json")}));
    EXPECT_TRUE(five.has_value() && five->has_value()) << "five redirects are followed";
    const auto six = check_for_update(
        updater_for({server_->url("redirect/redirect/redirect/redirect/redirect/redirect/files/redirected.json")}));
    ASSERT_FALSE(six.has_value());
    EXPECT_TRUE(six.error().starts_with("Number of redirects hit maximum amount")) << six.error();

    // The first request is HTTPS and only the hop leads to plain HTTP, so this shows that
    // redirects are held to the protocol rule too.
    const auto to_http = check_for_update(updater_for({server_->url("redirect-http/files/redirected.json")}));
    ASSERT_FALSE(to_http.has_value());
    EXPECT_TRUE(to_http.error().starts_with("Unsupported protocol")) << to_http.error();

    // Same address, same name, a certificate the test CA never issued.
    ScratchFolder foreign_root;
    // The feed itself is valid and newer, so nothing but the certificate can make this check fail.
    write_in(foreign_root, "update.json", feed_with("0.2.0").dump());
    const HttpsTestServer foreign(foreign_root.path(), true);
    // updater_for still names the shared test CA, which is why this second server has to be
    // refused.
    const auto refused = check_for_update(updater_for({foreign.url("files/update.json")}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("certificate"), std::string::npos) << refused.error();
}

TEST_F(CheckForUpdateTest, AStalledFeedEndsByItsTimeout) {
    Updater updater = updater_for({server_->url("stall-head")});
    // Replaces the five seconds from updater_for, so the test waits well under a second for its
    // timeout.
    updater.limits.feed.total_timeout = std::chrono::milliseconds{700};
    const auto stalled = check_for_update(updater);
    ASSERT_FALSE(stalled.has_value());
    EXPECT_TRUE(stalled.error().starts_with("Timeout was reached")) << stalled.error();
}

TEST_F(CheckForUpdateTest, PlaceholdersInTheEndpointAreFilled) {
    // The name that the endpoint must expand to: 0.1.6 for the version, windows for the target and
    // x86_64 for the arch.
    serve("0.1.6-windows-x86_64.json", feed_with("0.2.0").dump());
    const auto result =
        check_for_update(updater_for({server_->url("files/{{current_version}}-{{target}}-%7B%7Barch%7D%7D.json")}));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(result->has_value());
}

}  // namespace
}  // namespace updater
