/*
 * Runs the check and the install as blocking work on detached threads that report over a channel.
 * A spawn method makes the channel, gives the thread copies of its input and returns the receiver
 * without waiting for the work. The run functions are the thread bodies and turn exceptions into
 * failure messages, while check and install do the work and return expected failures as
 * std::unexpected.
 */
#include "update_manager/update_workers.hpp"

#include <chrono>
#include <exception>
#include <limits>
#include <thread>

#include "updater/https_client.hpp"
#include "updater/installer_start.hpp"
#include "updater/semver.hpp"

namespace sorvel {
namespace {

using Clock = std::chrono::steady_clock;

// Rethrows to find out the type; a thrown int, for example, gives "unknown error". The pointer
// must not be null, which holds because callers take it from std::current_exception inside a catch
// block.
std::string what_of(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "unknown error";
    }
}

// Has three outcomes: an error text, success with an empty optional when there is no update, and
// success with a release.
std::expected<std::optional<UpdateRelease>, std::string> check(const UpdateConfig& config,
                                                               const UpdaterEnvironment& environment) {
    auto version = updater::parse_semver(config.current_version);
    if (!version) {
        return std::unexpected("invalid current_version '" + config.current_version + "': " + version.error());
    }
    // All endpoints are tested before the first is contacted, so one bad address fails the whole
    // check even if the others are good.
    for (const std::string& endpoint : config.endpoints) {
        if (auto checked = updater::check_https_url(endpoint); !checked) {
            return std::unexpected("invalid update endpoint '" + endpoint + "': " + checked.error());
        }
    }
    updater::Updater checker;
    checker.endpoints = config.endpoints;
    checker.pubkey = config.pubkey;
    checker.current_version = std::move(*version);
    checker.limits = environment.limits;
    checker.client = environment.client;
    auto found = updater::check_for_update(checker);
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::optional<UpdateRelease>{};
    UpdateRelease release;
    // The fields for display are copied first, because the move below empties the record they are
    // read from.
    release.version = (*found)->version;
    release.date = (*found)->pub_date;
    release.notes = (*found)->notes;
    release.update = std::move(**found);
    return std::optional<UpdateRelease>(std::move(release));
}

// `start` comes from the caller, so the elapsed time also covers the preparation done before the
// first byte.
std::expected<void, std::string> install(const UpdateConfig& config, const UpdateRelease& release,
                                         const UpdaterEnvironment& environment,
                                         const event_channel::Sender<InstallMessage>& sender, Clock::time_point start) {
    auto version = updater::parse_semver(config.current_version);
    if (!version) {
        return std::unexpected("invalid current_version '" + config.current_version + "': " + version.error());
    }
    updater::Updater downloader;
    downloader.pubkey = config.pubkey;
    downloader.current_version = std::move(*version);
    downloader.limits = environment.limits;
    downloader.client = environment.client;

    // Both callbacks reach these two by reference, so they must outlive the download.
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> total;
    // Each message is a complete snapshot, so a reader needs no earlier one. The result of send is
    // dropped: a receiver that is gone does not stop the install.
    const auto send_progress = [&](UpdatePhase phase, std::optional<std::uint64_t> shown_total) {
        (void)sender.send(install_message::Progress{
            UpdateProgress{shown_total, std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start),
                           downloaded, phase}});
    };
    const updater::DownloadCallbacks callbacks{
        [&](std::size_t piece, std::optional<std::uint64_t> piece_total) {
            // With `downloaded` 10 below the maximum and a piece of 16, room is 10 and the sum
            // stops at the maximum instead of wrapping round to 5.
            const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - downloaded;
            downloaded += piece < room ? piece : room;  // saturates
            total = piece_total;
            send_progress(UpdatePhase::Downloading, total);
        },
        [&] { send_progress(UpdatePhase::Verifying, total); },
    };
    auto verified = updater::download_and_verify(downloader, release.update, callbacks);
    if (!verified) return std::unexpected(verified.error());

    // Sent before the start, which may not return. If the server gave no total, the bytes received
    // stand in for it: 5000 bytes show as 5000 of 5000.
    send_progress(UpdatePhase::Installing, total ? total : std::optional<std::uint64_t>(downloaded));
    // Calling an empty std::function would throw, so this case gets a message of its own.
    if (!environment.start_installer) return std::unexpected(std::string("no installer start is configured"));
    return environment.start_installer(release.update, *verified);
}

}  // namespace

UpdaterEnvironment::UpdaterEnvironment() : start_installer(updater::start_installer) {}

void run_update_check(const UpdateConfig& config, const UpdaterEnvironment& environment,
                      const event_channel::Sender<UpdateCheckResult>& sender) {
    // The default value would read as "no update", but both paths below replace it before it is
    // sent.
    UpdateCheckResult result;
    try {
        result = check(config, environment);
    } catch (...) {
        result = std::unexpected("the update check stopped: " + what_of(std::current_exception()));
    }
    (void)sender.send(std::move(result));  // a receiver that is gone no longer listens
}

void run_update_install(const UpdateConfig& config, const UpdateRelease& release,
                        const UpdaterEnvironment& environment, const event_channel::Sender<InstallMessage>& sender) {
    std::expected<void, std::string> outcome;
    try {
        // The clock is read before the first message, which itself reports zero elapsed time.
        const auto start = Clock::now();
        (void)sender.send(install_message::Progress{UpdateProgress{std::nullopt, std::chrono::nanoseconds{0}, 0,
                                                                   UpdatePhase::Preparing}});
        outcome = install(config, release, environment, sender, start);
    } catch (...) {
        outcome = std::unexpected("the update install stopped: " + what_of(std::current_exception()));
    }
    try {
        (void)sender.send(install_message::Finished{std::move(outcome)});
    } catch (...) {
        // Out of memory for the last message: nothing more can be said.
    }
}

event_channel::Receiver<UpdateCheckResult> ThreadUpdateWorkers::spawn_update_check(const UpdateConfig& config) {
    auto [sender, receiver] = event_channel::channel<UpdateCheckResult>();
    try {
        // The lambda copies the sender instead of moving it, so the original can still carry the
        // failure if the thread does not start. Nothing joins the thread; the end of the process
        // cuts it off.
        std::thread([config, environment = environment_, sender] {
            run_update_check(config, environment, sender);
        }).detach();
    } catch (const std::exception& error) {
        (void)sender.send(std::unexpected(std::string("could not start the update check: ") + error.what()));
    }
    // A structured binding is not moved implicitly on return, so std::move is needed.
    return std::move(receiver);
}

event_channel::Receiver<InstallMessage> ThreadUpdateWorkers::spawn_update_install(const UpdateConfig& config,
                                                                                  const UpdateRelease& release) {
    auto [sender, receiver] = event_channel::channel<InstallMessage>();
    try {
        // The release is copied with its update record, so the caller may change or drop its own
        // while the download runs.
        std::thread([config, release, environment = environment_, sender] {
            run_update_install(config, release, environment, sender);
        }).detach();
    } catch (const std::exception& error) {
        (void)sender.send(install_message::Finished{
            std::unexpected(std::string("could not start the update install: ") + error.what())});
    }
    return std::move(receiver);
}

}  // namespace sorvel
