#pragma once

// The application updater: asks a release feed whether a newer version is offered, and downloads
// and verifies its package. Nothing here writes to disk or starts anything: the verified bytes are
// handed back, and only then may a caller write or run them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "updater/https_client.hpp"
#include "updater/release_feed.hpp"
#include "updater/semver.hpp"
#include "updater/update_record.hpp"

namespace updater {

// How long and how much: the feed is small and quick, a package may be large and slow.
struct UpdaterLimits {
    HttpsLimits feed{std::chrono::milliseconds{15'000}, std::chrono::milliseconds{30'000},
                     std::chrono::milliseconds{60'000}, std::uint64_t{10} << 20};
    HttpsLimits download{std::chrono::milliseconds{15'000}, std::chrono::milliseconds{30'000},
                         std::chrono::milliseconds{6LL * 3600 * 1000}, std::uint64_t{1} << 30};
};

struct Updater {
    std::vector<std::string> endpoints;  // https URLs, tried in order
    std::string pubkey;                  // base64 of a minisign public key file
    SemVer current_version;
    std::string target{windows_target};
    UpdaterLimits limits;
    HttpsClientOptions client;
};

// Message when no endpoint gave a valid release and none said why.
inline constexpr std::string_view no_valid_release_message = "Could not fetch a valid release JSON from the remote";
inline constexpr std::string_view no_endpoints_message = "Updater does not have any endpoints set.";

// Reads the feed from the endpoints in order. Nothing when the feed answers 204 or offers no
// version greater than the current one; the record of the newer release otherwise.
std::expected<std::optional<UpdateRecord>, std::string> check_for_update(const Updater& updater);

struct DownloadCallbacks {
    // After every piece of the package body: its size (0 once at the end) and the total, if known.
    std::function<void(std::size_t piece, std::optional<std::uint64_t> total)> on_piece;
    // Once the body is complete, before the signature is checked.
    std::function<void()> on_finished;
};

// Downloads the package into memory and verifies its signature with the updater's public key.
// Returns the verified bytes; any failure (status, size, network, signature) is a message.
std::expected<std::string, std::string> download_and_verify(const Updater& updater, const UpdateRecord& record,
                                                            const DownloadCallbacks& callbacks);

// Checks `package` against the base64 signature file text with the base64 public key file text.
std::expected<void, std::string> verify_package_signature(const std::string& pubkey_base64,
                                                          const std::string& signature_base64,
                                                          const std::string& package);

}  // namespace updater
