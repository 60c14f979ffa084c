/*
 * Checks signature verification against files made by the minisign tool itself, so that the parser
 * and the verifier are measured against real output and not against their own idea of the format.
 * Two key pairs are made once per suite: one signs, the other plays the wrong key. The main test
 * signs a package in both signature forms, then changes one input at a time and expects the exact
 * error of the step that should notice. Two small helpers cut and replace lines of the text files
 * to make those variants.
 */
#include "updater/minisign.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/minisign_oracle.hpp"
#include "updater/updater.hpp"

namespace updater {
namespace {

using updater_test::MinisignOracle;
using updater_test::to_base64;

std::string replace_line(const std::string& text, std::size_t index, const std::string& line) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t i = 0; start < text.size(); ++i) {
        const std::size_t end = text.find('\n', start);
        const std::string current = text.substr(start, end - start);
        result += (i == index ? line : current) + "\n";
        // Must leave the loop here: npos + 1 wraps to 0, which would start again at the first
        // line.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

std::string line_of(const std::string& text, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

// Keys and signatures are made by the minisign tool while the test runs.
class MinisignTest : public ::testing::Test {
protected:
    // Both key pairs are shared by the suite and are only used for signing and reading keys, so
    // the order of the tests doesn't matter.
    static void SetUpTestSuite() {
        signer_ = new MinisignOracle();
        stranger_ = new MinisignOracle();
    }
    static void TearDownTestSuite() {
        delete signer_;
        delete stranger_;
    }
    static MinisignOracle* signer_;
    static MinisignOracle* stranger_;
};
MinisignOracle* MinisignTest::signer_ = nullptr;
MinisignOracle* MinisignTest::stranger_ = nullptr;

TEST_F(MinisignTest, VerifiesWhatTheToolSignsAndRefusesEveryForgery) {
    const std::string package = std::string("MZ installer bytes\0\x01\xff", 23) + std::string(70'000, 'x');
    const std::string prehashed = signer_->sign(package);
    // The second argument asks for the legacy form, which signs the package itself and not its
    // hash.
    const std::string legacy = signer_->sign(package, true);
    // The line is base64 of bytes that begin with the algorithm's two letters: 0x45 0x44 ("ED")
    // encodes to "RU", 0x45 0x64 ("Ed") to "RW". These checks prove that the tool really made both
    // forms, so the rows below cover both.
    ASSERT_TRUE(line_of(prehashed, 1).starts_with("RU")) << "prehashed signatures start with \"ED\"";
    ASSERT_TRUE(line_of(legacy, 1).starts_with("RW")) << "legacy signatures start with \"Ed\"";
    const std::string key = signer_->public_key_base64();

    std::string tampered = package;
    // Flips one bit and keeps the length, so only the signature can reveal the change.
    tampered[5] ^= 1;
    // 40 characters are a multiple of four and still decode, to 30 bytes, so this key fails on its
    // length. The row that cuts five characters off the encoded file breaks the base64 itself and
    // fails one step earlier.
    const std::string truncated_key_file =
        replace_line(signer_->public_key_file(), 1, line_of(signer_->public_key_file(), 1).substr(0, 40));

    // Each row differs from a verifying one in a single respect, so its error shows which step
    // refused it. The edited trusted comment leaves the package signature intact, and only the
    // global signature covers that text.
    const struct {
        const char* why;
        std::string key;
        std::string signature;
        std::string package;
        const char* error;  // nullptr: verifies
    } cases[] = {
        {"prehashed (ED)", key, to_base64(prehashed), package, nullptr},
        {"legacy (Ed)", key, to_base64(legacy), package, nullptr},
        {"an empty package signs too", key, to_base64(signer_->sign("")), "", nullptr},
        {"tampered package, prehashed", key, to_base64(prehashed), tampered, "signature verification failed"},
        {"tampered package, legacy", key, to_base64(legacy), tampered, "signature verification failed"},
        {"truncated package", key, to_base64(prehashed), package.substr(0, package.size() - 1),
         "signature verification failed"},
        {"signed by another key", key, to_base64(stranger_->sign(package)), package,
         "the signature was made with a different key than the public key"},
        {"foreign key configured", stranger_->public_key_base64(), to_base64(prehashed), package,
         "the signature was made with a different key than the public key"},
        {"edited trusted comment", key,
         to_base64(replace_line(prehashed, 2, "trusted comment: timestamp:1\tfile:other")), package,
         "the trusted comment's global signature does not verify"},
        {"signature text is not base64", key, "not base64 at all!", package,
         "the signature could not be decoded as base64; it must be the content of the package's signature file"},
        {"signature line is not base64", key, to_base64(replace_line(prehashed, 1, "RUR$$$")), package,
         "the signature is not valid base64"},
        {"signature file of two lines", key, to_base64(line_of(prehashed, 0) + "\n" + line_of(prehashed, 1) + "\n"),
         package,
         "the signature is not a minisign signature file (untrusted comment, signature, trusted comment, global "
         "signature)"},
        {"truncated key base64", key.substr(0, key.size() - 5), to_base64(prehashed), package,
         "the public key could not be decoded as base64"},
        {"truncated key line", to_base64(truncated_key_file), to_base64(prehashed), package,
         "the public key has the wrong length"},
        {"empty key", "", to_base64(prehashed), package,
         "the public key is not a minisign public key file (an untrusted comment line and a key line)"},
    };
    for (const auto& row : cases) {
        const auto verified = verify_package_signature(row.key, row.signature, row.package);
        if (row.error == nullptr) {
            EXPECT_TRUE(verified.has_value()) << row.why << ": " << verified.error();
        } else {
            // Stops before error() is read, which is valid only when there is no value.
            ASSERT_FALSE(verified.has_value()) << row.why;
            EXPECT_EQ(verified.error(), row.error) << row.why;
        }
    }
}

TEST_F(MinisignTest, ReadsTheTrustedCommentAndKeyIdOfTheFiles) {
    // The two parsers take the text of the files as the tool writes it, while
    // verify_package_signature takes the same text wrapped once more in base64.
    const auto key = parse_minisign_public_key(signer_->public_key_file());
    ASSERT_TRUE(key.has_value()) << key.error();
    const auto signature = parse_minisign_signature(signer_->sign("abc", false, "release 1.2.3"));
    ASSERT_TRUE(signature.has_value()) << signature.error();
    EXPECT_TRUE(signature->prehashed);
    // The comment comes back without its "trusted comment: " prefix.
    EXPECT_EQ(signature->trusted_comment, "release 1.2.3");
    // Both files carry the id of the key pair, which lets a signature be matched to its key.
    EXPECT_EQ(signature->key_id, key->key_id);
}

}  // namespace
}  // namespace updater
