/*
 * Turns a parsed JSON release feed into checked values. read_release_feed checks the fields that
 * describe the release and keeps a copy of the whole document; platform_entry later picks from
 * that copy the package for one target. Each stops at the first problem and returns a message
 * about it. A feed may list its packages under `platforms` or describe a single one at the top
 * level.
 */
#include "updater/release_feed.hpp"

#include <cstddef>

namespace updater {
namespace {

using nlohmann::json;

std::string missing_field(std::string_view field) {
    return "the `" + std::string(field) + "` field was not set on the updater response";
}

std::expected<std::optional<std::string>, std::string> optional_text(const json& document, const char* key) {
    const auto found = document.find(key);
    // A missing field and an explicit null both count as not given; another type is an error
    // rather than being ignored.
    if (found == document.end() || found->is_null()) return std::optional<std::string>{};
    if (!found->is_string()) return std::unexpected("the `" + std::string(key) + "` field is not a text");
    return std::optional<std::string>(found->get<std::string>());
}

bool digits(std::string_view text, std::size_t at, std::size_t count) {
    // Tested first so that no character past the end is read, however short the text.
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

}  // namespace

// Checks form and ranges without building a date. The shortest text accepted has 20 characters, 19
// as in the pattern below and a "Z"; that length is tested before the separators are read. Seconds
// may be 60, for a leap second.
bool is_rfc3339_date_time(std::string_view text) {
    // 2026-01-02T03:04:05
    if (!digits(text, 0, 4) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2) || text[7] != '-' ||
        !digits(text, 8, 2) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !digits(text, 11, 2) ||
        text[13] != ':' || !digits(text, 14, 2) || text[16] != ':' || !digits(text, 17, 2)) {
        return false;
    }
    // Needs digits at both positions, which the checks before each call make sure of: "12" gives 1
    // * 10 + 2.
    const auto number = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    if (number(5) < 1 || number(5) > 12 || number(8) < 1 || number(8) > 31 || number(11) > 23 || number(14) > 59 ||
        number(17) > 60) {
        return false;
    }
    std::size_t at = 19;
    if (text[at] == '.') {
        ++at;
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == start) return false;
    }
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) return at + 1 == text.size();
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        // An offset such as "+02:00" takes exactly six characters, so without a fraction the text
        // must be 19 + 6 = 25 long. The length is compared first, which keeps the later reads
        // inside the text.
        return at + 6 == text.size() && digits(text, at + 1, 2) && text[at + 3] == ':' && digits(text, at + 4, 2) &&
               number(at + 1) <= 23 && number(at + 4) <= 59;
    }
    return false;
}

std::expected<ReleaseFeed, std::string> read_release_feed(const json& document) {
    if (!document.is_object()) return std::unexpected(std::string("the release feed is not a JSON object"));
    ReleaseFeed feed;
    auto version_field = document.find("version");
    // `name` is read only when `version` is absent; a `version` of null is found and then refused
    // as not a text.
    if (version_field == document.end()) version_field = document.find("name");
    if (version_field == document.end()) return std::unexpected(std::string("missing field `version`"));
    if (!version_field->is_string()) return std::unexpected(std::string("the `version` field is not a text"));
    feed.version_text = version_field->get<std::string>();
    auto version = parse_semver(feed.version_text);
    if (!version) return std::unexpected("invalid version '" + feed.version_text + "': " + version.error());
    feed.version = std::move(*version);

    auto notes = optional_text(document, "notes");
    if (!notes) return std::unexpected(notes.error());
    feed.notes = std::move(*notes);
    auto date = optional_text(document, "pub_date");
    if (!date) return std::unexpected(date.error());
    if (*date && !is_rfc3339_date_time(**date)) {
        return std::unexpected("invalid pub_date '" + **date + "': not an RFC 3339 date and time");
    }
    feed.pub_date = std::move(*date);
    // Checked here so that platform_entry can look up a target in it without testing its type.
    if (const auto platforms = document.find("platforms"); platforms != document.end() && !platforms->is_object()) {
        return std::unexpected(std::string("the `platforms` field is not an object"));
    }
    feed.document = document;
    return feed;
}

std::expected<PlatformEntry, std::string> platform_entry(const ReleaseFeed& feed, std::string_view target) {
    // Points into feed.document, so nothing is copied: at the document itself for a feed with one
    // package, otherwise at the target's entry.
    const json* source = &feed.document;
    // Once `platforms` exists the top level is no fallback: a target it does not list is an error,
    // even beside a top-level `url`.
    if (const auto platforms = feed.document.find("platforms"); platforms != feed.document.end()) {
        const auto entry = platforms->find(std::string(target));
        if (entry == platforms->end()) {
            return std::unexpected("the platform `" + std::string(target) +
                                   "` was not found on the response `platforms` object");
        }
        if (!entry->is_object()) {
            return std::unexpected("the platform `" + std::string(target) + "` entry is not an object");
        }
        source = &*entry;
    }
    const auto text_field = [&](const char* key) -> std::expected<std::string, std::string> {
        const auto found = source->find(key);
        // Unlike in optional_text, null or missing is an error here: an entry is returned only
        // with all its fields.
        if (found == source->end() || found->is_null()) return std::unexpected(missing_field(key));
        if (!found->is_string()) return std::unexpected("the `" + std::string(key) + "` field is not a text");
        return found->get<std::string>();
    };
    PlatformEntry entry;
    auto url = text_field("url");
    if (!url) return std::unexpected(url.error());
    auto signature = text_field("signature");
    if (!signature) return std::unexpected(signature.error());
    auto format = text_field("format");
    if (!format) return std::unexpected(format.error());
    entry.url = std::move(*url);
    entry.signature = std::move(*signature);
    // Names must match exactly, so "NSIS" is unknown. "app" and "appimage" are read here although
    // installer_suffix refuses both.
    if (*format == "nsis") {
        entry.format = UpdateFormat::Nsis;
    } else if (*format == "wix") {
        entry.format = UpdateFormat::Wix;
    } else if (*format == "app") {
        entry.format = UpdateFormat::App;
    } else if (*format == "appimage") {
        entry.format = UpdateFormat::AppImage;
    } else {
        return std::unexpected("unknown update format '" + *format + "'");
    }
    return entry;
}

}  // namespace updater
