#pragma once

// What a check found and what the download and install need again: plain values, so that the
// installer's start needs nothing of the feed's reading or the download.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "updater/update_format.hpp"

namespace updater {

struct UpdateRecord {
    std::string current_version;
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string target;
    std::string download_url;
    std::string signature;
    UpdateFormat format = UpdateFormat::Nsis;
    std::vector<std::pair<std::string, std::string>> headers;  // sent with the download
    std::string raw_json;                                       // the feed as it came

    bool operator==(const UpdateRecord&) const = default;
};

}  // namespace updater
