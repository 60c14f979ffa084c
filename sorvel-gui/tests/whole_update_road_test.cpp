// The whole update road against a real HTTPS server on loopback: the tick starts the automatic
// check, the offered release opens the window, "Install Update" downloads and verifies the package,
// and on this platform the installer start is refused with nothing written or run.

#include <chrono>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/https_test_server.hpp"
#include "support/signalling_update_workers.hpp"
#include "support/signed_package_site.hpp"
#include "update_manager/update_manager_state.hpp"
#include "update_manager/update_tick.hpp"
#include "update_manager/update_workers.hpp"

namespace sorvel {
namespace {

using sorvel_test::SignallingUpdateWorkers;
using updater_test::HttpsTestServer;
using updater_test::patterned_bytes;
using updater_test::ScratchFolder;
using updater_test::SignedPackageSite;
using updater_test::test_certificates;
using updater_test::to_base64;
using updater_test::write_in;

// The tests share one server and one signed package through site_. Each feed is written under a
// file name of its own in the site's folder, so the tests don't overwrite each other's feeds and
// can run in any order.
class WholeUpdateRoad : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the server is started and the 200,000-byte
    // package signed a single time. Every other member that uses site_ relies on this having run.
    static void SetUpTestSuite() { site_ = new SignedPackageSite("ovik-0.2.0.exe", patterned_bytes(200'000, 1, 253)); }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
    }

    // Serves a feed offering 0.2.0 from `package_path` and returns the configuration that reads it.
    static UpdateConfig serve_feed(const std::string& name, const std::string& package_path,
                                   const std::string& signature) {
        // In this JSON library a braced list of pairs that start with a string becomes an object.
        // The doubled braces around the platform entry are therefore needed: with one pair fewer
        // it would become an array of a string and an object.
        const nlohmann::json feed = {
            {"version", "0.2.0"},
            {"notes", "Faster scans"},
            {"pub_date", "2026-03-01T10:00:00Z"},
            {"platforms",
             {{"windows-x86_64",
               {{"url", site_->server.url(package_path)}, {"signature", signature}, {"format", "nsis"}}}}}};
        // The file has to be in place before a check asks for it. "road.json" is written to the
        // site's root and read back under the path "files/road.json".
        write_in(site_->root, name, feed.dump());
        // The configured 0.1.6 is lower than the 0.2.0 on offer, which is what makes the feed's
        // release an update.
        return UpdateConfig{{site_->server.url("files/" + name)}, site_->signer.public_key_base64(), "0.1.6"};
    }

    // The program's own limits, which no busy machine reaches on loopback. Only the stalled
    // server's test shortens them, and only where the server stalls.
    static UpdaterEnvironment test_environment() {
        UpdaterEnvironment environment;
        // The site's server shows a certificate of the test CA, so the client has to be told to
        // accept that CA. The rest of the environment keeps its defaults.
        environment.client.test_ca_file = test_certificates().ca_file();
        return environment;
    }

    // Ticks, then again each time a worker has sent, as long as the status is `busy`. A send is
    // waited for only after a tick, which takes what came before it (but the first tick of a run,
    // which only asks for the automatic check).
    template <class Busy>
    static void tick_while(UpdateTick& tick, UpdateManagerState& state, SignallingUpdateWorkers& workers) {
        // For a check this goes: tick, status still Checking, wait for the worker's send, tick
        // again to take it, status now Available or CheckFailed, and the loop ends. An install
        // passes through the loop repeatedly, since its progress messages leave the status at
        // Installing.
        tick.tick(state, workers);
        while (std::holds_alternative<Busy>(state.status)) {
            workers.wait_for_message();
            tick.tick(state, workers);
        }
    }

    // Runs the install on the calling thread and collects what it sent. All messages are queued by
    // the time the loop starts, so the first empty try_recv marks the end and the order is the
    // order of sending.
    static std::vector<InstallMessage> install_messages(const UpdateConfig& config, const UpdateRelease& release,
                                                        const UpdaterEnvironment& environment) {
        auto [sender, receiver] = event_channel::channel<InstallMessage>();
        run_update_install(config, release, environment, sender);
        std::vector<InstallMessage> messages;
        while (auto message = receiver.try_recv()) messages.push_back(std::move(*message));
        return messages;
    }

    static std::optional<UpdateRelease> offered_release(const UpdateConfig& config) {
        auto [sender, receiver] = event_channel::channel<UpdateCheckResult>();
        run_update_check(config, test_environment(), sender);
        auto result = receiver.try_recv();
        // Three different outcomes become nullopt: nothing was sent, the check failed, or it
        // succeeded without finding a release. Callers that need the difference have to read the
        // channel themselves.
        if (!result || !result->has_value() || !result->value()) return std::nullopt;
        return *result->value();
    }

    static SignedPackageSite* site_;
};
SignedPackageSite* WholeUpdateRoad::site_ = nullptr;

TEST_F(WholeUpdateRoad, FromTheFirstTickToTheRefusedInstall) {
    SignallingUpdateWorkers workers(test_environment());
    UpdateManagerState state = make_update_manager_state(serve_feed("road.json", "files/ovik-0.2.0.exe", site_->signature));
    UpdateTick tick;
    // check_now is not called in this test: ticking alone has to get the check going.
    tick.tick(state, workers);
    tick.tick(state, workers);
    tick_while<status::Checking>(tick, state, workers);

    const auto* available = std::get_if<status::Available>(&state.status);
    // get_if gives null for any other status, so the test must stop here before the release is
    // read. The printed index tells which status it was instead.
    ASSERT_NE(available, nullptr) << "status index " << state.status.index();
    EXPECT_EQ(available->release.version, "0.2.0");
    EXPECT_EQ(available->release.notes, "Faster scans");
    EXPECT_EQ(available->release.date, "2026-03-01T10:00:00Z");
    EXPECT_TRUE(state.window_visible) << "the automatic check found a release";

    // Taken before the install starts, and from the clock that last_write_time uses, so the two
    // times can be compared directly.
    const auto before = std::chrono::file_clock::now();
    start_install(state, workers, false);
    tick_while<status::Installing>(tick, state, workers);
    // No start_installer was put into the environment, so its default one answers, and it refuses
    // the feed's "nsis" format on this platform.
    EXPECT_EQ(state.status, UpdateStatus(status::InstallFailed{"Unsupported update format for the current target"}));

    // Nothing downloaded was written: no new file of ours in the temporary folder.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored)) {
        const auto name = entry.path().filename().string();
        // Leftovers of earlier runs may have such names too, so a name alone is no failure; only a
        // write time from `before` onwards is. An entry that vanishes during the loop yields the
        // earliest possible time and so passes.
        if (!name.starts_with("update-")) continue;
        EXPECT_LT(entry.last_write_time(ignored), before) << name;
    }
}

TEST_F(WholeUpdateRoad, InstallMessagesComeInOrderWithAndWithoutContentLength) {
    for (const bool chunked : {false, true}) {
        const std::string path = chunked ? "chunked/ovik-0.2.0.exe" : "files/ovik-0.2.0.exe";
        const UpdateConfig config = serve_feed(chunked ? "chunked.json" : "plain.json", path, site_->signature);
        const auto release = offered_release(config);
        ASSERT_TRUE(release.has_value());

        UpdaterEnvironment environment = test_environment();
        std::string handed_over;
        // Replaces the platform's installer start, which would refuse, so that the last phase can
        // succeed. The bytes come as a view and are copied to be compared after the call.
        // Capturing by reference works because the install runs on this thread, within the loop's
        // body.
        environment.start_installer = [&](const updater::UpdateRecord&, std::string_view bytes) {
            handed_over = std::string(bytes);
            return std::expected<void, std::string>();
        };
        const auto messages = install_messages(config, *release, environment);
        // The fewest possible are Preparing, two Downloading, Verifying, Installing and Finished.
        // Six messages mean at least five progress entries, which keeps the index size() - 4 used
        // further down in range.
        ASSERT_GE(messages.size(), 6U);
        std::vector<UpdatePhase> phases;
        std::vector<UpdateProgress> progress;
        // The last message is left out, as it is the outcome and not a progress step. Writing i +
        // 1 < size() avoids subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
            const auto* step = std::get_if<install_message::Progress>(&messages[i]);
            ASSERT_NE(step, nullptr);
            progress.push_back(step->progress);
            // Repeats of a phase are folded into one: Preparing, Downloading, Downloading,
            // Verifying, Installing gives four entries. A phase that came back later would be
            // added again and fail the comparison.
            if (phases.empty() || phases.back() != step->progress.phase) phases.push_back(step->progress.phase);
        }
        EXPECT_EQ(phases, (std::vector<UpdatePhase>{UpdatePhase::Preparing, UpdatePhase::Downloading,
                                                   UpdatePhase::Verifying, UpdatePhase::Installing}));
        // std::get throws when the last message is something else, which fails the test.
        const auto& finished = std::get<install_message::Finished>(messages.back());
        EXPECT_TRUE(finished.outcome.has_value());
        EXPECT_EQ(handed_over, site_->package) << "the installer gets the verified bytes";

        const std::uint64_t size = site_->package.size();
        const UpdateProgress& first = progress.front();
        EXPECT_EQ(first.total, std::nullopt);
        EXPECT_EQ(first.downloaded, 0U);
        EXPECT_EQ(first.elapsed, std::chrono::nanoseconds{0});
        // Counted from the end: the last entry is Installing, the one before it Verifying, so the
        // third from the end is the last Downloading step and the fourth the one before that.
        const UpdateProgress& last_read = progress[progress.size() - 3];
        const UpdateProgress& before_last_read = progress[progress.size() - 4];
        EXPECT_EQ(last_read.downloaded, size) << "the body's end is one more read of nothing";
        EXPECT_EQ(before_last_read.downloaded, size);
        const UpdateProgress& installing = progress.back();
        EXPECT_EQ(installing.total, size) << "without Content-Length the bytes received stand for the total";
        // A chunked response names no length, so its last Downloading step still has no total,
        // while the plain one has known 200,000 from the header.
        EXPECT_EQ(last_read.total, chunked ? std::nullopt : std::optional<std::uint64_t>(size));
    }
}

TEST_F(WholeUpdateRoad, NothingUnverifiedReachesTheInstallerAndNoFailureEndsTheWorker) {
    // The signature is made with the right key but over other bytes, so it is well formed and
    // fails only when compared with the downloaded package. The check still offers the release,
    // because the package is not looked at until the install.
    const UpdateConfig config = serve_feed("forged.json", "files/ovik-0.2.0.exe", to_base64(site_->signer.sign("other")));
    const auto release = offered_release(config);
    ASSERT_TRUE(release.has_value());
    UpdaterEnvironment environment = test_environment();
    bool started = false;
    environment.start_installer = [&](const updater::UpdateRecord&, std::string_view) {
        started = true;
        return std::expected<void, std::string>();
    };
    auto messages = install_messages(config, *release, environment);
    EXPECT_FALSE(started);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(std::get<install_message::Finished>(messages.back()).outcome.error(), "signature verification failed");

    // An exception out of the installer must still arrive as a Finished message, with its text
    // after the worker's own prefix. The feed for this part carries the true signature, since
    // otherwise verification would end the install before the installer is reached.
    environment.start_installer = [](const updater::UpdateRecord&,
                                     std::string_view) -> std::expected<void, std::string> {
        throw std::runtime_error("disk on fire");
    };
    const UpdateConfig good = serve_feed("good.json", "files/ovik-0.2.0.exe", site_->signature);
    messages = install_messages(good, *offered_release(good), environment);
    EXPECT_EQ(std::get<install_message::Finished>(messages.back()).outcome.error(),
              "the update install stopped: disk on fire");
}

// The short limits apply to the stalled request alone: a feed that took 1.5 s, or a pause of
// 300 ms in a good body, would end the road's other requests on a busy machine.
TEST_F(WholeUpdateRoad, AStalledServerEndsAsAFailureNotAWait) {
    UpdaterEnvironment impatient_check = test_environment();
    impatient_check.limits.feed.total_timeout = std::chrono::milliseconds{1'500};
    impatient_check.limits.feed.stall_timeout = std::chrono::milliseconds{300};
    SignallingUpdateWorkers checking_workers(impatient_check);
    UpdateTick checking_tick;
    UpdateManagerState checking =
        make_update_manager_state(UpdateConfig{{site_->server.url("stall-head")}, site_->signer.public_key_base64(), "0.1.6"});
    check_now(checking, checking_workers);
    tick_while<status::Checking>(checking_tick, checking, checking_workers);
    const auto* check_failed = std::get_if<status::CheckFailed>(&checking.status);
    ASSERT_NE(check_failed, nullptr);
    // The opening words are libcurl's text for a timeout. What follows them varies with the
    // measured times, so only the start is compared.
    EXPECT_TRUE(check_failed->message.starts_with("Timeout was reached")) << check_failed->message;

    UpdaterEnvironment impatient_download = test_environment();
    // Only the download's limit is shortened, because the check in front of it uses the feed
    // limits and has to succeed.
    impatient_download.limits.download.stall_timeout = std::chrono::milliseconds{300};
    SignallingUpdateWorkers installing_workers(impatient_download);
    UpdateTick installing_tick;
    UpdateManagerState installing =
        make_update_manager_state(serve_feed("stall.json", "stall-body/ovik-0.2.0.exe", site_->signature));
    check_now(installing, installing_workers);
    tick_while<status::Checking>(installing_tick, installing, installing_workers);
    // The install needs the release that the finished check left in the state, so the checking
    // loop has to end first.
    start_install(installing, installing_workers, false);
    tick_while<status::Installing>(installing_tick, installing, installing_workers);
    const auto* install_failed = std::get_if<status::InstallFailed>(&installing.status);
    ASSERT_NE(install_failed, nullptr);
    EXPECT_TRUE(install_failed->message.starts_with("Timeout was reached")) << install_failed->message;
}

TEST_F(WholeUpdateRoad, AServerWhoseCertificateTheCaDidNotIssueIsRefused) {
    ScratchFolder foreign_root;
    // The foreign server has a feed to serve, so a missing file is not what makes the check fail.
    write_in(foreign_root, "update.json",
                       R"({"version":"0.2.0","url":"https://127.0.0.1/x","signature":"x","format":"nsis"})");
    const HttpsTestServer foreign(foreign_root.path(), true);
    SignallingUpdateWorkers workers(test_environment());
    UpdateTick tick;
    UpdateManagerState state = make_update_manager_state(
        UpdateConfig{{foreign.url("files/update.json")}, site_->signer.public_key_base64(), "0.1.6"});
    check_now(state, workers);
    tick_while<status::Checking>(tick, state, workers);
    const auto* failed = std::get_if<status::CheckFailed>(&state.status);
    ASSERT_NE(failed, nullptr);
    // Only this word is looked for, as the full text can differ between TLS libraries.
    EXPECT_NE(failed->message.find("certificate"), std::string::npos) << failed->message;
}

}  // namespace
}  // namespace sorvel
