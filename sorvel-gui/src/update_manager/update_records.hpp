#pragma once

// What the update manager knows and what its workers send: the status the update window shows, the
// release a check found, one snapshot of a running install, and the two channel messages.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "updater/updater.hpp"

namespace sorvel {

struct UpdateRelease {
    updater::UpdateRecord update;  // what the download and install take again
    std::string version;
    std::optional<std::string> date;  // shown as "Published: {}"
    std::optional<std::string> notes;

    bool operator==(const UpdateRelease&) const = default;
};

enum class UpdatePhase { Preparing, Downloading, Verifying, Installing };

struct UpdateProgress {
    std::optional<std::uint64_t> total;  // bytes; nothing while unknown
    std::optional<std::chrono::nanoseconds> elapsed;
    std::uint64_t downloaded = 0;
    UpdatePhase phase = UpdatePhase::Preparing;

    bool operator==(const UpdateProgress&) const = default;
};

namespace status {
struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Checking {
    bool operator==(const Checking&) const = default;
};
struct Available {
    UpdateRelease release;
    bool operator==(const Available&) const = default;
};
struct UpToDate {
    bool operator==(const UpToDate&) const = default;
};
struct CheckFailed {
    std::string message;
    bool operator==(const CheckFailed&) const = default;
};
struct Installing {
    UpdateProgress progress;
    bool operator==(const Installing&) const = default;
};
struct Installed {
    bool operator==(const Installed&) const = default;
};
struct InstallFailed {
    std::string message;
    bool operator==(const InstallFailed&) const = default;
};
}  // namespace status

using UpdateStatus = std::variant<status::Idle, status::Checking, status::Available, status::UpToDate,
                                  status::CheckFailed, status::Installing, status::Installed, status::InstallFailed>;

// A check's one message: a newer release, nothing newer, or the failure's text.
using UpdateCheckResult = std::expected<std::optional<UpdateRelease>, std::string>;

namespace install_message {
struct Progress {
    UpdateProgress progress;
};
struct Finished {
    std::expected<void, std::string> outcome;
};
}  // namespace install_message

// An install's messages: any number of Progress, then one Finished.
using InstallMessage = std::variant<install_message::Progress, install_message::Finished>;

}  // namespace sorvel
