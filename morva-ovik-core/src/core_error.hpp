#pragma once

#include <expected>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace ovik {

// The library errors that pass up into a CoreError unchanged.
struct JsonError {
    std::string message;
};
struct DatabaseError {
    std::string message;
};

// The one error type of the media naming core. Its text is a fixed prefix naming the kind of
// failure followed by the cause.
class CoreError {
public:
    enum class Kind { Io, Json, Database, Metadata, MxfNative, NamingPattern, MissingField };

    // Implicit, so that a library error can be handed up as it is.
    CoreError(std::error_code error);  // NOLINT(google-explicit-constructor)
    CoreError(JsonError error);        // NOLINT(google-explicit-constructor)
    CoreError(DatabaseError error);    // NOLINT(google-explicit-constructor)

    static CoreError io(std::string message);
    static CoreError metadata(std::string text);
    static CoreError mxf_native(std::string text);
    static CoreError naming_pattern(std::string text);
    static CoreError missing_field(std::string text);

    Kind kind() const noexcept { return kind_; }
    // What the error carries: the library's message or the operation's text.
    const std::string& cause() const noexcept { return cause_; }
    // The whole text: prefix and cause.
    std::string text() const;

    bool operator==(const CoreError&) const = default;

private:
    CoreError(Kind kind, std::string cause) : kind_(kind), cause_(std::move(cause)) {}

    Kind kind_;
    std::string cause_;
};

template <class T>
using CoreResult = std::expected<T, CoreError>;

}  // namespace ovik

template <>
struct fmt::formatter<ovik::CoreError> : fmt::formatter<std::string> {
    auto format(const ovik::CoreError& error, fmt::format_context& ctx) const {
        return fmt::formatter<std::string>::format(error.text(), ctx);
    }
};
