#pragma once

// HTTPS GET requests with libcurl, held to what an updater may safely do.
//
// Only https is spoken, for the first request and every redirect (five at most); the peer's
// certificate and host name are always verified against the system's root certificates, or
// against a test CA file that only tests pass: nothing turns verification off. Every request has a
// connect time-out, a stall time-out (nothing received for too long) and a total time-out, so a dead
// or stalled server ends as a failure, never as a wait. The body is held in memory up to a size
// limit, checked against Content-Length before reading and again while reading; room for all of it
// (its Content-Length, or else the limit) is reserved once, so the body never holds more memory than
// the limit. A body longer than its Content-Length is refused.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace updater {

struct HttpsLimits {
    std::chrono::milliseconds connect_timeout{15'000};
    // A transfer that receives nothing for this long is given up (checked about once a second).
    std::chrono::milliseconds stall_timeout{30'000};
    std::chrono::milliseconds total_timeout{60'000};
    std::uint64_t max_body_bytes = 0;
};

struct HttpsClientOptions {
    // A CA bundle that replaces the system roots; for tests with their own CA only.
    std::optional<std::filesystem::path> test_ca_file;
};

struct HttpsRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    HttpsLimits limits;
};

struct HttpsResponse {
    long status = 0;
    std::string reason;                          // the status line's reason phrase; may be empty
    std::optional<std::uint64_t> content_length;  // a plain decimal Content-Length, else nothing
    std::string body;
};

// Called once the final response's headers are in, before any body byte.
using HeadersCallback = std::function<void(const HttpsResponse& head)>;
// Called after every piece of the body that arrives, with the piece.
using BodyCallback = std::function<void(std::span<const char> piece)>;

// Sends a GET request and reads the whole answer. A failure to get an answer (name, connection,
// certificate, time-out, redirect, size limit) is a message; any status is an answer.
std::expected<HttpsResponse, std::string> https_get(const HttpsRequest& request, const HttpsClientOptions& options,
                                                    const HeadersCallback& on_headers = {},
                                                    const BodyCallback& on_body = {});

// Checks that `text` is an absolute https URL; the message says why not.
std::expected<void, std::string> check_https_url(const std::string& text);

}  // namespace updater
