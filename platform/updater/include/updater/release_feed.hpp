#pragma once

// The JSON release feed: which version is offered, and where each target's signed package lies.
//
// {"version": "1.2.0", "notes": "...", "pub_date": "2026-01-02T03:04:05Z",
//  "platforms": {"windows-x86_64": {"url": "https://...", "signature": "<base64>", "format": "nsis"}}}
//
// "name" is accepted in place of "version". Without a "platforms" object, "url", "signature" and
// "format" stand at the top level. A feed is valid when its version, notes and date are; the
// download fields are looked at only for a release that will be offered, and their absence is
// reported with the texts below.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "updater/semver.hpp"
#include "updater/update_format.hpp"

namespace updater {

// The package of one target.
struct PlatformEntry {
    std::string url;
    std::string signature;  // base64 text of the minisign signature file
    UpdateFormat format = UpdateFormat::Nsis;
};

struct ReleaseFeed {
    SemVer version;
    std::string version_text;  // as the feed wrote it
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;  // RFC 3339, as the feed wrote it
    nlohmann::json document;              // the whole feed, for its own fields
};

// The target name the Windows program is published for.
inline constexpr std::string_view windows_target = "windows-x86_64";

// Reads a parsed feed document; the message says why it is not a release.
std::expected<ReleaseFeed, std::string> read_release_feed(const nlohmann::json& document);

// The package of `target`: from the "platforms" object when there is one, else from the top level.
// Fails with "the platform `{}` was not found on the response `platforms` object" or "the `url`
// field was not set on the updater response" (and its siblings for "signature" and "format").
std::expected<PlatformEntry, std::string> platform_entry(const ReleaseFeed& feed, std::string_view target);

// True for "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)".
bool is_rfc3339_date_time(std::string_view text);

}  // namespace updater
