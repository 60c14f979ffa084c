/*
 * Reduces each failure to a kind and a cause string, and joins the kind's prefix to the cause only
 * when text() is called, so cause() stays free of prefixes.
 */
#include "core_error.hpp"

namespace ovik {

// Keeps only the message: the numeric code and its category are gone afterwards, and every
// std::error_code counts as Io.
CoreError::CoreError(std::error_code error) : CoreError(Kind::Io, error.message()) {}
CoreError::CoreError(JsonError error) : CoreError(Kind::Json, std::move(error.message)) {}
CoreError::CoreError(DatabaseError error) : CoreError(Kind::Database, std::move(error.message)) {}

CoreError CoreError::io(std::string message) { return {Kind::Io, std::move(message)}; }
CoreError CoreError::metadata(std::string text) { return {Kind::Metadata, std::move(text)}; }
CoreError CoreError::mxf_native(std::string text) { return {Kind::MxfNative, std::move(text)}; }
CoreError CoreError::naming_pattern(std::string text) { return {Kind::NamingPattern, std::move(text)}; }
CoreError CoreError::missing_field(std::string text) { return {Kind::MissingField, std::move(text)}; }

std::string CoreError::text() const {
    // Stays empty only if no case matches, so a new Kind needs its own case below. A MissingField
    // with cause "fps" reads "Missing required metadata field: fps".
    const char* prefix = "";
    switch (kind_) {
        case Kind::Io: prefix = "IO error: "; break;
        case Kind::Json: prefix = "JSON parsing error: "; break;
        case Kind::Database: prefix = "Project memory database error: "; break;
        case Kind::Metadata: prefix = "Failed to parse metadata: "; break;
        case Kind::MxfNative: prefix = "MXF native parse failed: "; break;
        case Kind::NamingPattern: prefix = "Invalid naming pattern: "; break;
        case Kind::MissingField: prefix = "Missing required metadata field: "; break;
    }
    return prefix + cause_;
}

}  // namespace ovik
