#include "updater/https_client.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

#include "ascii_text/ascii_case.hpp"
#include "ascii_text/ascii_space.hpp"

namespace updater {
namespace {

using ascii_text::trim_ascii_space;

void init_curl() {
    // curl_global_init is not safe to race with other curl calls; every request passes here first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct Transfer {
    const HttpsRequest* request = nullptr;
    const HeadersCallback* on_headers = nullptr;
    const BodyCallback* on_body = nullptr;
    HttpsResponse response;
    bool headers_announced = false;
    curl_off_t received = -1;
    std::chrono::steady_clock::time_point last_progress = std::chrono::steady_clock::now();
    std::optional<std::string> refusal;  // why we stopped the transfer ourselves
};

// Reads the status line and Content-Length of each response; a redirect starts a new response.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        transfer.response = HttpsResponse{};
        const std::size_t first_space = line.find(' ');
        if (first_space != std::string_view::npos) {
            std::string_view rest = line.substr(first_space + 1);
            const std::size_t second_space = rest.find(' ');
            const std::string_view code = trim_ascii_space(rest.substr(0, second_space));
            std::from_chars(code.data(), code.data() + code.size(), transfer.response.status);
            if (second_space != std::string_view::npos) transfer.response.reason = trim_ascii_space(rest.substr(second_space + 1));
        }
        return length;
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && ascii_text::equal_ignoring_ascii_case(trim_ascii_space(line.substr(0, colon)), "content-length")) {
        const std::string_view value = trim_ascii_space(line.substr(colon + 1));
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (!value.empty() && error == std::errc{} && end == value.data() + value.size()) {
            transfer.response.content_length = number;
        } else {
            transfer.response.content_length.reset();
        }
        const bool redirect = transfer.response.status >= 300 && transfer.response.status < 400;
        if (!redirect && transfer.response.content_length &&
            *transfer.response.content_length > transfer.request->limits.max_body_bytes) {
            transfer.refusal = "the response is larger than the limit of " +
                               std::to_string(transfer.request->limits.max_body_bytes) + " bytes";
            return 0;  // stops the transfer
        }
    }
    return length;
}

// Room for the whole body before its first byte: the length it announced or, without one, the limit.
// A string that grows by doubling holds its old and its new buffer at once while it moves, so a body
// near the limit would briefly take twice the limit
// (DownloadTest.ALargerPackageWithoutLengthIsRefusedWithinTheLimitsMemory). A buffer reserved once is
// never moved, and the system lends its pages only as bytes are written into them.
bool reserve_body(Transfer& transfer) {
    const std::uint64_t room = transfer.response.content_length.value_or(transfer.request->limits.max_body_bytes);
    try {
        transfer.response.body.reserve(static_cast<std::size_t>(room));
    } catch (const std::exception&) {  // no exception may cross curl's C frames
        transfer.refusal = "out of memory for a response of " + std::to_string(room) + " bytes";
        return false;
    }
    return true;
}

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (!transfer.headers_announced) {
        transfer.headers_announced = true;
        if (*transfer.on_headers) (*transfer.on_headers)(transfer.response);
        if (!reserve_body(transfer)) return CURL_WRITEFUNC_ERROR;
    }
    const std::uint64_t held = transfer.response.body.size() + length;
    if (held > transfer.request->limits.max_body_bytes) {
        transfer.refusal = "the response is larger than the limit of " +
                           std::to_string(transfer.request->limits.max_body_bytes) + " bytes";
        return CURL_WRITEFUNC_ERROR;
    }
    // curl reads a chunked body whatever Content-Length says; more than was announced would
    // outgrow the reserved buffer, and a package that is not the size it claims is broken anyway.
    if (transfer.response.content_length && held > *transfer.response.content_length) {
        transfer.refusal = "the response is longer than its Content-Length of " +
                           std::to_string(*transfer.response.content_length) + " bytes";
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.response.body.append(data, length);
    if (*transfer.on_body) (*transfer.on_body)(std::span<const char>(data, length));
    return length;
}

// curl's own low-speed check averages over several seconds, so a server that sent a burst and then
// stopped would be noticed late; this one counts from the last byte received.
int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (downloaded != transfer.received) {
        transfer.received = downloaded;
        transfer.last_progress = now;
        return 0;
    }
    if (now - transfer.last_progress >= transfer.request->limits.stall_timeout) {
        transfer.refusal = "Timeout was reached: nothing received for " +
                           std::to_string(transfer.request->limits.stall_timeout.count()) + " ms";
        return 1;  // aborts the transfer
    }
    return 0;
}

}  // namespace

std::expected<void, std::string> check_https_url(const std::string& text) {
    init_curl();
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return std::unexpected(std::string("out of memory"));
    if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
        code != CURLUE_OK) {
        return std::unexpected(std::string(curl_url_strerror(code)));
    }
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return std::unexpected(std::string("the URL has no scheme"));
    }
    const bool https = ascii_text::equal_ignoring_ascii_case(scheme, "https");
    curl_free(scheme);
    if (!https) return std::unexpected(std::string("only https URLs are allowed"));
    return {};
}

std::expected<HttpsResponse, std::string> https_get(const HttpsRequest& request, const HttpsClientOptions& options,
                                                    const HeadersCallback& on_headers, const BodyCallback& on_body) {
    if (auto checked = check_https_url(request.url); !checked) {
        return std::unexpected("invalid URL '" + request.url + "': " + checked.error());
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return std::unexpected(std::string("could not start an HTTPS request"));
    CURL* handle = easy.get();

    std::unique_ptr<curl_slist, ListDeleter> header_list;
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        curl_slist* extended = curl_slist_append(header_list.get(), line.c_str());
        if (!extended) return std::unexpected(std::string("out of memory"));
        (void)header_list.release();
        header_list.reset(extended);
    }

    Transfer transfer;
    transfer.request = &request;
    transfer.on_headers = &on_headers;
    transfer.on_body = &on_body;
    char error_text[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.test_ca_file) curl_easy_setopt(handle, CURLOPT_CAINFO, options.test_ca_file->c_str());
    // HTTP/1.1 keeps the status line's reason phrase, which the messages show.
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limits.total_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.max_body_bytes));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    if (header_list) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list.get());
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body_bytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    if (transfer.refusal) return std::unexpected(*transfer.refusal);
    if (code == CURLE_FILESIZE_EXCEEDED) {
        return std::unexpected("the response is larger than the limit of " +
                               std::to_string(request.limits.max_body_bytes) + " bytes");
    }
    if (code != CURLE_OK) {
        std::string message = curl_easy_strerror(code);
        if (error_text[0] != '\0') message += std::string(": ") + error_text;
        return std::unexpected(message);
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = status;
    if (!transfer.headers_announced && on_headers) on_headers(transfer.response);
    return std::move(transfer.response);
}

}  // namespace updater
