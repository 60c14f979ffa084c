/*
 * Asks the configured endpoints in order for a release feed, and later downloads the chosen
 * package and checks its signature. check_for_update settles on the first readable feed and
 * returns an UpdateRecord only when its version is higher than the running one; an empty optional
 * means there is nothing to install, which is not an error. The caller passes that record to
 * download_and_verify, which returns the package bytes only after verify_package_signature has
 * accepted them against the updater's public key. Nothing is kept between the two calls except
 * what the record carries.
 */
#include "updater/updater.hpp"

#include <algorithm>
#include <span>

#include "ascii_text/ascii_case.hpp"
#include "updater/minisign.hpp"

namespace updater {
namespace {

constexpr std::string_view user_agent = "sorvel-updater/1";

// The search resumes behind the inserted text, so a value that contains the placeholder is not
// expanded again. An empty `from` would match at every step and never finish.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Splits the target at its first hyphen: "windows-x86_64" fills target with "windows" and arch
// with "x86_64". Without a hyphen the whole text is the target and arch is empty.
std::string endpoint_for(std::string endpoint, const Updater& updater) {
    const std::string version = to_string(updater.current_version);
    const std::size_t dash = updater.target.find('-');
    const std::string target = updater.target.substr(0, dash);
    const std::string arch = dash == std::string::npos ? std::string() : updater.target.substr(dash + 1);
    for (const auto& [name, value] : {std::pair<std::string_view, std::string_view>{"current_version", version},
                                      {"target", target},
                                      {"arch", arch}}) {
        replace_all(endpoint, "{{" + std::string(name) + "}}", value);
        // The same placeholder with its braces percent-encoded, as in a URL that has already been
        // escaped.
        replace_all(endpoint, "%7B%7B" + std::string(name) + "%7D%7D", value);
    }
    return endpoint;
}

bool has_header(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    return std::ranges::any_of(
        headers, [&](const auto& header) { return ascii_text::equal_ignoring_ascii_case(header.first, name); });
}

}  // namespace

std::expected<std::optional<UpdateRecord>, std::string> check_for_update(const Updater& updater) {
    if (updater.endpoints.empty()) return std::unexpected(std::string(no_endpoints_message));
    std::optional<std::string> last_error;
    std::optional<ReleaseFeed> release;
    for (const std::string& configured : updater.endpoints) {
        HttpsRequest request{endpoint_for(configured, updater), {{"Accept", "application/json"}}, updater.limits.feed};
        auto response = https_get(request, updater.client);
        // A failed request or an unreadable feed is remembered and the next endpoint tried. A
        // later success discards the error; otherwise the last one remembered is returned.
        if (!response) {
            last_error = response.error();
            continue;
        }
        if (response->status == 204) return std::optional<UpdateRecord>{};
        // A refused answer leaves last_error alone, so an earlier connection error still gets
        // reported, and a lone 404 ends in no_valid_release_message.
        if (response->status < 200 || response->status > 299) continue;
        nlohmann::json document;
        // A body that is not JSON ends the whole check, unlike a JSON document that is no valid
        // feed, which only moves on to the next endpoint.
        try {
            document = nlohmann::json::parse(response->body);
        } catch (const nlohmann::json::exception& error) {
            return std::unexpected(std::string(error.what()));
        }
        auto feed = read_release_feed(document);
        if (!feed) {
            last_error = feed.error();
            continue;
        }
        release = std::move(*feed);
        break;
    }
    if (!release) return std::unexpected(last_error.value_or(std::string(no_valid_release_message)));
    // Equal precedence counts as nothing newer, so 0.1.6+win64 is not offered to 0.1.6. This comes
    // before the platform lookup, so an older release that lacks our target is no error.
    if (compare_precedence(release->version, updater.current_version) <= 0) return std::optional<UpdateRecord>{};

    auto entry = platform_entry(*release, updater.target);
    if (!entry) return std::unexpected(entry.error());
    UpdateRecord record;
    record.current_version = to_string(updater.current_version);
    record.version = release->version_text;
    record.notes = release->notes;
    record.pub_date = release->pub_date;
    record.target = updater.target;
    record.download_url = std::move(entry->url);
    record.signature = std::move(entry->signature);
    record.format = entry->format;
    record.raw_json = release->document.dump();
    return std::optional<UpdateRecord>(std::move(record));
}

// Key and signature are each base64 around a minisign text, so both are decoded before they are
// parsed. The package is viewed in place, not copied.
std::expected<void, std::string> verify_package_signature(const std::string& pubkey_base64,
                                                          const std::string& signature_base64,
                                                          const std::string& package) {
    auto key_text = decode_base64(pubkey_base64);
    if (!key_text) return std::unexpected(std::string("the public key could not be decoded as base64"));
    auto key = parse_minisign_public_key(*key_text);
    if (!key) return std::unexpected(key.error());
    auto signature_text = decode_base64(signature_base64);
    if (!signature_text) {
        return std::unexpected(std::string(
            "the signature could not be decoded as base64; it must be the content of the package's signature file"));
    }
    auto signature = parse_minisign_signature(*signature_text);
    if (!signature) return std::unexpected(signature.error());
    return verify_minisign(*key, *signature,
                           std::span(reinterpret_cast<const std::uint8_t*>(package.data()), package.size()));
}

std::expected<std::string, std::string> download_and_verify(const Updater& updater, const UpdateRecord& record,
                                                            const DownloadCallbacks& callbacks) {
    HttpsRequest request{record.download_url, record.headers, updater.limits.download};
    // Headers from the record win: a default is added only if no header of that name exists in any
    // letter case.
    if (!has_header(request.headers, "Accept")) request.headers.emplace_back("Accept", "application/octet-stream");
    if (!has_header(request.headers, "User-Agent")) request.headers.emplace_back("User-Agent", std::string(user_agent));

    // Progress is reported for the package body only, not for the body of a refused answer.
    bool reporting = false;
    std::optional<std::uint64_t> total;
    // Sets what on_body reads, so it has to run before the first piece of the body arrives.
    const auto on_headers = [&](const HttpsResponse& head) {
        reporting = head.status >= 200 && head.status <= 299;
        total = head.content_length;
    };
    const auto on_body = [&](std::span<const char> piece) {
        if (reporting && callbacks.on_piece) callbacks.on_piece(piece.size(), total);
    };
    auto response = https_get(request, updater.client, on_headers, on_body);
    if (!response) return std::unexpected(response.error());
    if (response->status < 200 || response->status > 299) {
        std::string status = std::to_string(response->status);
        if (!response->reason.empty()) status += " " + response->reason;
        return std::unexpected("Download request failed with status: " + status);
    }
    if (callbacks.on_piece) callbacks.on_piece(0, total);  // the body's end, as a last read of nothing
    // Means that the download has ended, not that the package was accepted: the signature is
    // checked only after this.
    if (callbacks.on_finished) callbacks.on_finished();
    if (auto verified = verify_package_signature(updater.pubkey, record.signature, response->body); !verified) {
        return std::unexpected(verified.error());
    }
    // The body is a member of response, so without the move a whole package would be copied.
    return std::move(response->body);
}

}  // namespace updater
