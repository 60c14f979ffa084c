// Downloading and verifying a package from a real HTTPS server on loopback.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/https_test_server.hpp"
#include "support/resident_memory.hpp"
#include "support/signed_package_site.hpp"
#include "updater/updater.hpp"

namespace updater {
namespace {

using updater_test::patterned_bytes;
using updater_test::SignedPackageSite;
using updater_test::test_certificates;
using updater_test::to_base64;

// The site, with its server and signed package, is built once for the suite and only read by the
// tests. Each test makes its own Updater and record, so lowering a limit or swapping a signature
// in one test can't leak into the next.
class DownloadTest : public ::testing::Test {
protected:
    // The size matters: 300,000 bytes is above the 100,000 byte limit set in the size test and
    // above the 150,000 byte Content-Length expected for the overlong body.
    static void SetUpTestSuite() { site_ = new SignedPackageSite("package.exe", patterned_bytes(300'000, 7, 251)); }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
    }

    // Returned by value, so a test can change the limits of its own copy. The public key belongs
    // to the signer behind the site's signature; any other key would make the good downloads fail.
    Updater updater() const {
        Updater result;
        result.pubkey = site_->signer.public_key_base64();
        result.current_version = *parse_semver("0.1.6");
        result.client.test_ca_file = test_certificates().ca_file();
        return result;
    }
    // The first segment of the path selects how the server answers, such as "files/", "chunked/"
    // or "overlong/". The signature is the same for every path, so only a test that replaces it
    // exercises a bad one.
    UpdateRecord record(const std::string& path) const {
        UpdateRecord result;
        result.version = "0.2.0";
        result.download_url = site_->server.url(path);
        result.signature = site_->signature;
        return result;
    }

    struct Seen {
        std::uint64_t bytes = 0;
        std::vector<std::size_t> pieces;
        std::optional<std::uint64_t> last_total;
        int finished = 0;
    };
    // Both callbacks keep a reference to seen, so it must outlive the download. The first also
    // checks order: once the end has been reported, no further piece may come.
    static DownloadCallbacks watch(Seen& seen) {
        return {[&seen](std::size_t piece, std::optional<std::uint64_t> total) {
                    EXPECT_EQ(seen.finished, 0) << "a piece after the end";
                    seen.bytes += piece;
                    seen.pieces.push_back(piece);
                    seen.last_total = total;
                },
                [&seen] { ++seen.finished; }};
    }

    static SignedPackageSite* site_;
};
SignedPackageSite* DownloadTest::site_ = nullptr;

TEST_F(DownloadTest, WithAndWithoutContentLength) {
    for (const bool chunked : {false, true}) {
        Seen seen;
        const auto bytes =
            download_and_verify(updater(), record(chunked ? "chunked/package.exe" : "files/package.exe"), watch(seen));
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_EQ(*bytes, site_->package);
        EXPECT_EQ(seen.bytes, site_->package.size());
        EXPECT_EQ(seen.finished, 1);
        // At least one piece with data plus the closing empty one.
        ASSERT_GE(seen.pieces.size(), 2U);
        EXPECT_EQ(seen.pieces.back(), 0U) << "the end is one more piece of nothing";
        // Without a Content-Length the total stays unknown up to the last piece; with one, it is
        // the package's full size.
        EXPECT_EQ(seen.last_total, chunked ? std::nullopt : std::optional<std::uint64_t>(site_->package.size()));
    }
}

TEST_F(DownloadTest, RefusesAWrongSignatureAfterTheWholeBody) {
    UpdateRecord forged = record("files/package.exe");
    // This is a genuine signature by the right key over other content. It decodes and its key
    // matches, so only the check against the package bytes can fail.
    forged.signature = to_base64(site_->signer.sign("another package"));
    Seen seen;
    const auto bytes = download_and_verify(updater(), forged, watch(seen));
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), "signature verification failed");
    // The end is reported before the signature is checked, so a finished callback means that the
    // body has arrived, not that it was accepted.
    EXPECT_EQ(seen.finished, 1);
}

TEST_F(DownloadTest, AStatusOutsideTwoHundredsFailsWithCodeAndReason) {
    Seen seen;
    const auto bytes = download_and_verify(updater(), record("files/missing.exe"), watch(seen));
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), "Download request failed with status: 404 Not Found");
    // The body of an error answer is not reported as progress, not even as the empty end piece.
    EXPECT_TRUE(seen.pieces.empty());
    EXPECT_EQ(seen.finished, 0);
}

TEST_F(DownloadTest, TheSizeLimitHoldsWithAndWithoutContentLength) {
    Updater small = updater();
    small.limits.download.max_body_bytes = 100'000;
    for (const char* path : {"files/package.exe", "chunked/package.exe"}) {
        Seen seen;
        const auto bytes = download_and_verify(small, record(path), watch(seen));
        ASSERT_FALSE(bytes.has_value()) << path;
        EXPECT_EQ(bytes.error(), "the response is larger than the limit of 100000 bytes") << path;
        // A piece that would pass the limit must not be reported, so the sum stays at or below it
        // even though the server has 300,000 bytes to send.
        EXPECT_LE(seen.bytes, 100'000U) << path;
        EXPECT_EQ(seen.finished, 0) << path;
    }
}

// curl reads a chunked body past the Content-Length that came with it.
TEST_F(DownloadTest, ABodyLongerThanItsContentLengthIsRefused) {
    Seen seen;
    const auto bytes = download_and_verify(updater(), record("overlong/package.exe"), watch(seen));
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), "the response is longer than its Content-Length of 150000 bytes");
    // The progress may not run past the announced length either, or a display could show more than
    // 100 percent.
    EXPECT_LE(seen.bytes, 150'000U);
    EXPECT_EQ(seen.finished, 0);
}

// A package sent without a length can only be measured while it arrives. One larger than the real
// limit is refused once it passes it, and the body is grown so that, even while it is moved to a larger
// buffer, this process never holds much more than the limit.
TEST_F(DownloadTest, ALargerPackageWithoutLengthIsRefusedWithinTheLimitsMemory) {
    const Updater full = updater();
    const std::uint64_t limit = full.limits.download.max_body_bytes;
    // Pins the default limit at 1 GiB, 1,073,741,824 bytes, the number in the error text below.
    ASSERT_EQ(limit, std::uint64_t{1} << 30);
    // 64 MiB past the limit, so 1,140,850,688 bytes. The number goes into the path to tell the
    // server how much to send.
    const std::uint64_t sent = limit + (std::uint64_t{64} << 20);
    Seen seen;
    // The peak is reset before the baseline is read, so that memory used by earlier tests doesn't
    // count as growth of this download.
    updater_test::reset_peak_resident();
    const std::uint64_t before = updater_test::resident_bytes();
    const auto bytes = download_and_verify(full, record("endless/" + std::to_string(sent)), watch(seen));
    const std::uint64_t peak = updater_test::peak_resident_bytes();
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), "the response is larger than the limit of 1073741824 bytes");
    EXPECT_LE(seen.bytes, limit);
    EXPECT_EQ(seen.finished, 0);
    // The body itself, curl's read buffer and the TLS layer's: a few MiB cover the last two.
    EXPECT_LE(peak - before, limit + (std::uint64_t{4} << 20)) << "peak resident growth in bytes";
}

TEST_F(DownloadTest, AStalledBodyEndsByTheStallTimeout) {
    Updater impatient = updater();
    impatient.limits.download.stall_timeout = std::chrono::milliseconds{300};
    Seen seen;
    const auto bytes = download_and_verify(impatient, record("stall-body/package.exe"), watch(seen));
    ASSERT_FALSE(bytes.has_value());
    // Only the start of curl's message is compared, since the details after it can vary between
    // runs.
    EXPECT_TRUE(bytes.error().starts_with("Timeout was reached")) << bytes.error();
    EXPECT_EQ(seen.finished, 0);
}

TEST_F(DownloadTest, OnlyHttpsIsFetched) {
    UpdateRecord plain = record("files/package.exe");
    // The port is the real server's, so the URL differs from a working one in its scheme alone.
    plain.download_url = "http://127.0.0.1:" + std::to_string(site_->server.port()) + "/files/package.exe";
    const auto bytes = download_and_verify(updater(), plain, {});
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), "invalid URL '" + plain.download_url + "': only https URLs are allowed");

    // Here the first URL is https and passes the check made before the request. The refusal comes
    // from curl when it is told to follow the redirect to http, hence its own wording.
    const auto redirected = download_and_verify(updater(), record("redirect-http/files/package.exe"), {});
    ASSERT_FALSE(redirected.has_value());
    EXPECT_TRUE(redirected.error().starts_with("Unsupported protocol")) << redirected.error();
}

}  // namespace
}  // namespace updater
