/*
 * Checks that a CoreError reads as the prefix of its kind followed by the cause, and that errors
 * from libraries turn into one without an explicit call.
 */
#include <gtest/gtest.h>

#include <system_error>

#include "core_error.hpp"

namespace ovik {
namespace {

TEST(CoreError, TextIsPrefixFollowedByCause) {
    struct Case {
        CoreError error;
        std::string text;
    };
    // The first three entries convert from error types that settle the kind by themselves. The
    // others carry plain strings, so a named factory has to choose it.
    const Case cases[] = {
        {std::make_error_code(std::errc::no_such_file_or_directory), "IO error: No such file or directory"},
        {JsonError{"unexpected end of input"}, "JSON parsing error: unexpected end of input"},
        {DatabaseError{"database is locked"}, "Project memory database error: database is locked"},
        {CoreError::metadata("Invalid filename"), "Failed to parse metadata: Invalid filename"},
        {CoreError::mxf_native("MXF to RegXML conversion: no header partition"),
         "MXF native parse failed: MXF to RegXML conversion: no header partition"},
        {CoreError::naming_pattern("bad mode"), "Invalid naming pattern: bad mode"},
        {CoreError::missing_field("PackageName"), "Missing required metadata field: PackageName"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.text(), c.text);
        EXPECT_EQ(fmt::format("{}", c.error), c.text);
    }
}

TEST(CoreError, LibraryErrorsConvertImplicitly) {
    // The unexpected holds a std::error_code, so this return compiles only through the implicit
    // conversion to CoreError.
    auto fails = []() -> CoreResult<int> { return std::unexpected(std::make_error_code(std::errc::permission_denied)); };
    const auto result = fails();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CoreError::Kind::Io);
    // The cause is the bare message without the "IO error: " prefix; comparing it with message()
    // keeps the check independent of the platform's wording.
    EXPECT_EQ(result.error().cause(), std::make_error_code(std::errc::permission_denied).message());
}

}  // namespace
}  // namespace ovik
