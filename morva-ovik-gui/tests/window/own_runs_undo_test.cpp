// Every run the program made can be undone from its window, also after the program was closed or
// killed part-way: the destination dropped alone offers the run in the rollback dialog, and "Roll
// Back" puts every file back into the folder it came from. A history the program did not write
// reaches no other folder unless the user allows it there, and the dialog names each such folder.
// The program is driven in real WebKit, on a project memory of the test's own that outlives each
// window.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "jobs/background_jobs.hpp"
#include "main/app_window.hpp"
#include "rollback/history_files.hpp"
#include "support/controller_harness.hpp"
#include "support/gui_fixtures.hpp"
#include "support/page_harness.hpp"
#include "shown_window.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using web_view_gtk::testing::spin_until;

const std::vector<std::string> cama = {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf", "SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf",
                                       "SHOW_CAMA_230415_1010.A02.0B1C2D06.mxf"};

// The media of a folder with their bytes: not the history, nor the hidden files of a write under way.
std::map<std::string, std::string> media_of(const fs::path& folder) {
    std::map<std::string, std::string> media;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".mxf") || name.starts_with(".")) continue;
        media[name] = testing::read_file(entry.path());
    }
    return media;
}

// The window is opened by each test when it needs it, and closed and opened again to stand for the
// program being stopped and started on the same project memory.
class OwnRunsUndo : public testing::ShownWindowTest {
protected:
    void SetUp() override {}

    const SourceJob* last_job() { return state().jobs.empty() ? nullptr : &state().jobs.back(); }
    template <class Wanted>
    bool last_job_is() {
        const auto* job = last_job();
        return job != nullptr && std::holds_alternative<Wanted>(job->status);
    }

    // Drops the destination alone and waits for the rollback dialog it opens.
    void drop_and_see_the_dialog(const fs::path& folder) {
        drop_folder(folder);
        ASSERT_TRUE(spin_until([&] { return state().rollback_dialog.has_value(); })) << "no rollback dialog";
        ASSERT_TRUE(spin_until([&] { return run("return String(!!document.querySelector('.modal-actions'));") == "true"; }))
            << "the rollback dialog was not drawn";
    }

    // "Roll Back" in the dialog, then the rollback and the rescan that follows it.
    void roll_back() {
        run("document.querySelector('.modal-actions .btn.primary').click(); return '';");
        ASSERT_TRUE(spin_until([&] {
            const auto* job = last_job();
            return job != nullptr && job->message.has_value() && job->scan.has_value();
        })) << "the rollback and its rescan did not end";
        settle();
    }

};

TEST_F(OwnRunsUndo, AMoveIntoADestinationIsUndoneAfterTheProgramWasClosedWithOnlyTheDestinationDropped) {
    const fs::path source = temp / "S", destination = temp / "D";
    testing::copy_fixtures(testing::gui_fixtures_folder(), source, cama);
    fs::create_directories(destination);
    const auto originals = media_of(source);

    open_window();
    drop_folder(source);
    ASSERT_TRUE(spin_until([&] { return last_job_is<job_status::Ready>(); }));
    set_in_place(window->runtime().controller(), false);
    set_operation(window->runtime().controller(), RunOperation::Move);
    set_destination(window->runtime().store(), destination);
    settle();
    run("document.querySelector('.action-bar .btn.primary').click(); return '';");
    ASSERT_TRUE(spin_until([&] { return last_job_is<job_status::Done>(); }));
    ASSERT_EQ(media_of(destination).size(), cama.size());
    ASSERT_TRUE(media_of(source).empty());

    // Closed and started again: the card and its Rollback are gone; the destination alone is dropped.
    open_window();
    drop_and_see_the_dialog(destination);
    // The run is the program's own: nothing to allow, no folder named.
    EXPECT_EQ(texts(".rollback-outside-note"), "");
    EXPECT_EQ(texts(".rollback-folder-dir"), destination.string());
    roll_back();
    EXPECT_EQ(last_job()->message, "Rollback complete: 3 restored, 0 failed");
    EXPECT_EQ(media_of(source), originals);
    EXPECT_TRUE(media_of(destination).empty());
}

TEST_F(OwnRunsUndo, ARunKilledPartWayIsUndoneWholeAfterARestart) {
    // The process job of the program, in a child process killed once it has moved a number of the
    // files; then the window, started on the same memory, undoes the run from the destination alone.
    constexpr int files = 600;
    for (const int kill_at : {1, 150, 450}) {
        const fs::path source = temp / ("S" + std::to_string(kill_at));
        const fs::path destination = temp / ("D" + std::to_string(kill_at));
        fs::create_directories(source);
        fs::create_directories(destination);
        std::vector<RenameOp> plan;
        for (int i = 0; i < files; ++i) {
            const std::string n = std::to_string(i);
            testing::write_file(source / ("A" + n + ".V01.mxf"), "clip " + n);
            plan.push_back(testing::rename_op(source / ("A" + n + ".V01.mxf"), destination / ("Show_" + n + "_V01.mxf")));
        }
        const auto originals = media_of(source);
        const auto folder = identity_of(destination);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto [sender, receiver] = event_channel::channel<JobEvent>();
            run_process_job(sender, 1, plan, RunOperation::Move,
                            RunFolders{NamedFolder(destination, folder), {NamedFolder(source, identity_of(source))}},
                            EffectContext{});
            ::_exit(0);
        }
        // Killed as soon as that many files stand in the destination (or once it ended by itself).
        while (static_cast<int>(media_of(destination).size()) < kill_at && ::waitpid(child, nullptr, WNOHANG) == 0) {
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::size_t moved = media_of(destination).size();
        ASSERT_GE(moved, static_cast<std::size_t>(kill_at)) << "kill at " << kill_at;

        open_window();
        drop_and_see_the_dialog(destination);
        EXPECT_EQ(texts(".rollback-outside-note"), "") << "kill at " << kill_at;
        roll_back();
        EXPECT_EQ(last_job()->message, fmt::format("Rollback complete: {} restored, 0 failed", moved))
            << "kill at " << kill_at;
        EXPECT_EQ(media_of(source), originals) << "kill at " << kill_at;
        EXPECT_TRUE(media_of(destination).empty()) << "kill at " << kill_at;
        std::cout << "[ killed ] after " << moved << " of " << files << " files moved: all back\n";
    }
}

TEST_F(OwnRunsUndo, AHistoryTheProgramDidNotWriteChangesAnotherFolderOnlyWhereTheUserAllowsIt) {
    // The destination's history names files of S: either written elsewhere (no record of this
    // program), or the program's own run with its pairs changed afterwards (a record that does not
    // match). Either way the dialog names S, which stays as it is until the user allows it.
    struct Case {
        const char* why;
        bool program_run_altered;  // else a history written elsewhere
        bool allow;
    };
    const Case cases[] = {
        {"a history from elsewhere, S not allowed", false, false},
        {"a history from elsewhere, S allowed", false, true},
        {"the program's run with its pairs changed, S not allowed", true, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        const fs::path source = temp / ("S" + std::to_string(round)), destination = temp / ("D" + std::to_string(round));
        ++round;
        fs::create_directories(source);
        fs::create_directories(destination);
        std::vector<std::pair<fs::path, fs::path>> pairs;
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            testing::write_file(source / ("New" + n + ".mxf"), "clip " + n);
            pairs.emplace_back(source / ("Old" + n + ".mxf"), source / ("New" + n + ".mxf"));
        }
        RollbackRecord crafted{"2024-05-01T10:00:00Z", RunOperation::Move, {}};
        for (const auto& [from, to] : pairs) crafted.entries.push_back({from, to, RollbackStatus::Done, std::nullopt});
        if (c.program_run_altered) {
            // The program's own run of one file into the destination, recorded in its memory; then
            // the history is rewritten to name S's files under that run's time and place.
            testing::write_file(temp / "one.mxf", "one");
            auto [sender, receiver] = event_channel::channel<JobEvent>();
            const std::vector<RenameOp> plan{testing::rename_op(temp / "one.mxf", destination / "One.mxf")};
            run_process_job(sender, 1, plan, RunOperation::Move,
                            testing::run_folders(NamedFolder(destination, identity_of(destination)), plan),
                            EffectContext{});
            auto history = load_history(destination);
            ASSERT_TRUE(history && history->runs.size() == 1);
            crafted.created_utc = history->runs[0].created_utc;
        }
        ASSERT_TRUE(save_history(destination, RollbackHistory{{crafted}}).has_value());
        const auto before = media_of(source);

        open_window();
        drop_and_see_the_dialog(destination);
        EXPECT_NE(texts(".rollback-outside-note"), "") << c.why;
        const std::string row = ".rollback-outside-note + .slash-option";
        EXPECT_EQ(texts(row + " .rollback-point-label"), source.string()) << c.why;
        EXPECT_EQ(texts(row + " .rollback-point-sub"), "Not allowed — 3 file(s) stay where they are") << c.why;
        if (c.allow) {
            run("document.querySelector(arg).click(); return '';", row);
            settle();
            EXPECT_EQ(texts(row + " .rollback-point-sub"), "Allowed — 3 file(s) move back into or out of it") << c.why;
        }
        roll_back();
        if (c.allow) {
            EXPECT_EQ(last_job()->message, "Rollback complete: 3 restored, 0 failed") << c.why;
            EXPECT_EQ(media_of(source), (std::map<std::string, std::string>{
                                            {"Old0.mxf", "clip 0"}, {"Old1.mxf", "clip 1"}, {"Old2.mxf", "clip 2"}}))
                << c.why;
        } else {
            EXPECT_EQ(last_job()->message,
                      fmt::format("Rollback complete: 0 restored, 3 failed — 3 file(s) left: {} is not a folder this "
                                  "rollback may change; drop {} again and allow it in the rollback dialog",
                                  source.string(), destination.string()))
                << c.why;
            EXPECT_EQ(media_of(source), before) << c.why;
            // The job's card says so, after the rescan too.
            EXPECT_EQ(texts(".job-card .job-note"), *last_job()->message) << c.why;
        }
    }
}

}  // namespace
}  // namespace ovik
